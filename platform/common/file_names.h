// File-name rules the requesters of every backend keep.
#pragma once

#include <string_view>

namespace telvar {

// A default name holding a wildcard ("*.ast") is a filter, not a name: the requester leaves its
// name field empty.
inline bool hasWildcard(std::string_view name) {
    return name.find_first_of("*?") != std::string_view::npos;
}

}  // namespace telvar
