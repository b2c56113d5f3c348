// EnvScope: one environment variable set or cleared for a test, the old value
// put back when the object goes.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

class EnvScope {
public:
    // A null value clears the variable.
    EnvScope(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvScope() {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

} // namespace testsupport
