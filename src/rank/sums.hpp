#pragma once
// Currency and experience sums: a stored value and an amount from the server, added in
// 64 bits and held to the int32 range, so that no sum wraps round to a loss.

#include <algorithm>
#include <cstdint>
#include <limits>

namespace rank {

constexpr std::int32_t saturating_sum(std::int32_t stored, std::int32_t added) {
    const std::int64_t sum = std::int64_t{stored} + std::int64_t{added};
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace rank
