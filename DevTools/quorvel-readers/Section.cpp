/*
 * Keeps the table of section names and factories that static registrations fill before main reads
 * it, and wraps plain functions as sections.
 */
#include "Section.hpp"

#include <cmath>

namespace quorvel::devtool {

std::vector<std::pair<std::string, SectionFactory>>& registeredSections()
{
    // A function-local static is built on first use, so registrations from other source files work
    // in whatever order their static objects are initialized.
    static std::vector<std::pair<std::string, SectionFactory>> sections;
    return sections;
}

SectionRegistration::SectionRegistration(std::string name, SectionFactory factory)
{
    registeredSections().emplace_back(std::move(name), std::move(factory));
}

namespace {

class OneShot final : public Section {
public:
    explicit OneShot(std::function<json::Value(Context&)> read) : read_(std::move(read)) {}
    json::Value read(Context& context) override { return read_(context); }

private:
    std::function<json::Value(Context&)> read_;
};

} // namespace

std::unique_ptr<Section> oneShot(std::function<json::Value(Context&)> read)
{
    return std::make_unique<OneShot>(std::move(read));
}

json::Value number(double value)
{
    if (!std::isfinite(value))
        return nullptr;
    return value;
}

} // namespace quorvel::devtool
