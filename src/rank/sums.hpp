#pragma once
// Currency and experience sums: a stored value and an amount from the server, added in
// 64 bits and held to the int32 range, so that no sum wraps round to a loss.

#include <cstdint>

#include "record/state_id.hpp"

namespace rank {

inline std::int32_t saturating_sum(std::int32_t stored, std::int32_t added) {
    return record::clamp_to_int32(std::int64_t{stored} + std::int64_t{added});
}

}  // namespace rank
