#pragma once
// Whether the app starts when the user logs in, and the switch that changes it.

namespace quorvel {

class LoginItem {
public:
    enum class Status { enabled, notRegistered, requiresApproval, notFound };

    virtual ~LoginItem() = default;
    virtual Status status() const = 0;
    // Each gives false when the change could not be made.
    virtual bool registerApp() = 0;
    virtual bool unregisterApp() = 0;
};

// A login item whose answers a test sets.
class FakeLoginItem : public LoginItem {
public:
    Status status() const override { return current; }
    bool registerApp() override
    {
        ++registrations;
        if (accepts)
            current = statusAfterRegistering;
        return accepts;
    }
    bool unregisterApp() override
    {
        ++removals;
        if (accepts)
            current = Status::notRegistered;
        return accepts;
    }

    Status current = Status::notRegistered;
    Status statusAfterRegistering = Status::enabled;
    bool accepts = true;
    int registrations = 0;
    int removals = 0;
};

} // namespace quorvel
