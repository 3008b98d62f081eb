/*
 * Gives each test a folder of its own and plain helpers that read and write whole files byte for
 * byte, without going through the settings code under test.
 */
#pragma once
// A fresh temporary folder per test, removed afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

class SettingsTestFolder {
public:
    SettingsTestFolder()
    {
        // current_test_info is null outside a running test, so an object of this class can only be
        // made inside one.
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps test programs that run side by side out of each other's folders.
        root = std::filesystem::path(testing::TempDir()) /
               ("settings-" + std::to_string(getpid()) + "-" + test->test_suite_name() + "-" + test->name());
        // Clears what an earlier run with the same id and test may have left.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
    }
    ~SettingsTestFolder() { std::filesystem::remove_all(root); }

    static void writeText(const std::filesystem::path& path, const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before the caller's next line.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    static std::string readText(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path root;
};
