#pragma once

#include <gtest/gtest.h>

#include <string>

namespace brennik::testing {

// Names a parameterised case after its name field, so that ctest lists it and a developer can
// rerun it by that name.
struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

// A case name made of text: letters and digits as they are, everything else as "_".
inline std::string identifierFrom(const std::string& text) {
    std::string name;
    for (char c : text) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        name += plain ? c : '_';
    }
    return name.empty() ? "Empty" : name;
}

}  // namespace brennik::testing
