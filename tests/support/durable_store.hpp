#pragma once
// A preference store that keeps, as a device does, a copy of only what a save made durable,
// so a test can see what an application ended right after that save would find.

#include <map>
#include <string>

#include "engine/prefs.hpp"

namespace test_support {

class DurableStore final : public engine::PreferenceStore {
  public:
    std::map<std::string, Value, std::less<>> durable;

  protected:
    bool persist(const std::map<std::string, Value, std::less<>>& values, std::string&) override {
        durable = values;
        return true;
    }
};

}  // namespace test_support
