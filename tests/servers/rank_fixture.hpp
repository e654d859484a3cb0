#pragma once
// Small fixtures of the rank server's tests: a temporary folder, request builders, and a
// reader of list replies (on the servers' codec, whose bytes the frame tests pin down).

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "servers/rank/protocol.hpp"
#include "servers/wire/frame.hpp"
#include "support/temp_dir.hpp"

namespace rank_tests {

using Bytes = std::vector<std::uint8_t>;

using test_support::TempDir;

inline server_wire::FrameWriter request(rank_server::PROTOCOL id) {
    return server_wire::FrameWriter(static_cast<std::int16_t>(id));
}

// A request that carries only the SN (4, 5, 7, 8, 10) as a whole frame.
inline Bytes sn_request(rank_server::PROTOCOL id, std::int32_t sn) {
    return request(id).i32(sn).finish();
}

inline Bytes report_request(std::int32_t sn, const std::string& name, std::int32_t rating,
                            std::int32_t kills, std::int32_t level = 4) {
    return request(rank_server::PROTOCOL::END_GAME_REQ)
        .i32(sn)
        .str(name)
        .i32(rating)
        .i32(kills)
        .i32(level)
        .i32(10)
        .i32(20)
        .finish();
}

// The body of a frame (without its length).
inline Bytes body_of(const Bytes& frame) {
    return frame.size() < 2 ? Bytes{} : Bytes(frame.begin() + 2, frame.end());
}

inline std::int16_t id_of(std::span<const std::uint8_t> body) {
    return body.size() < 2
               ? -1
               : static_cast<std::int16_t>(static_cast<std::uint16_t>(body[0] | (body[1] << 8)));
}

// A list reply (4 or 8) read whole; empty when it is not one or does not parse.
struct ParsedList {
    std::optional<rank_server::Standing> own;
    std::vector<rank_server::RankRow> rows;
};

inline std::optional<ParsedList> parse_list(std::span<const std::uint8_t> body) {
    server_wire::FrameReader r(body);
    r.i16();
    ParsedList out;
    auto read_row = [&r]() -> std::optional<rank_server::RankRow> {
        auto name = r.str();
        auto rating = r.i32(), kills = r.i32(), games = r.i32(), level = r.i32();
        if (r.failed())
            return std::nullopt;
        return rank_server::RankRow{*name, *rating, *kills, *games, *level};
    };
    const auto has_me = r.u8();
    if (has_me == 1) {
        auto index = r.i32();
        auto row = read_row();
        if (!row)
            return std::nullopt;
        out.own = rank_server::Standing{*index, *row};
    }
    const auto n = r.i32();
    for (std::int32_t i = 0; n && i < *n; ++i) {
        auto row = read_row();
        if (!row)
            return std::nullopt;
        out.rows.push_back(*row);
    }
    if (r.failed() || r.remaining() != 0)
        return std::nullopt;
    return out;
}

// Runs one statement on the database file through a connection of the test's own.
inline void sql(const std::string& db, const std::string& statement) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    sqlite3_busy_timeout(h, 5000);
    char* err = nullptr;
    const int rc = sqlite3_exec(h, statement.c_str(), nullptr, nullptr, &err);
    const std::string why = err != nullptr ? err : "";
    sqlite3_free(err);
    sqlite3_close(h);
    ASSERT_EQ(rc, SQLITE_OK) << why;
}

// The integers of the first row of a query on the database file.
inline std::vector<std::int64_t> sql_row(const std::string& db, const std::string& query) {
    std::vector<std::int64_t> out;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        return out;
    }
    sqlite3_busy_timeout(h, 5000);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, query.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            out.push_back(sqlite3_column_int64(st, i));
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return out;
}

// Splits a byte stream into whole frames (length included). A length outside 2..1022 ends
// the split: the rest is returned as one last piece.
inline std::vector<Bytes> split_frames(const Bytes& stream) {
    std::vector<Bytes> out;
    std::size_t at = 0;
    while (stream.size() - at >= 2) {
        const auto len = static_cast<std::int16_t>(
            static_cast<std::uint16_t>(stream[at] | (stream[at + 1] << 8)));
        const auto n = static_cast<std::size_t>(len);
        if (len < 2 || len > 1022 || stream.size() - at - 2 < n)
            break;
        out.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at),
                         stream.begin() + static_cast<std::ptrdiff_t>(at + 2 + n));
        at += 2 + n;
    }
    if (at < stream.size())
        out.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at), stream.end());
    return out;
}

inline void write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::trunc);
    out << text;
}

}  // namespace rank_tests
