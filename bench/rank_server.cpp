// Requests per second that the stand-in rank server answers over loopback from 50 concurrent
// clients (a mix of top lists, near lists, own ranks and match reports), against the same
// requests answered by a plain loop over the same database operations with no network.
//
// Each client keeps one exchange in flight: a top list, a near list, then a match report
// with its own rank behind it on the same connection (a report has no reply; the rank's
// reply shows it was taken). Every reply is checked for its id and counted.

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ratio.hpp"
#include "servers/rank/server.hpp"
#include "servers/wire/frame.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace rs = rank_server;
using rs::PROTOCOL;

constexpr int kClients = 50;
constexpr int kCyclesPerClient = 10;  // per benchmark iteration
constexpr int kRequestsPerCycle = 4;  // top list, near list, report, own rank
constexpr std::int32_t kPlayers = 2000;
constexpr std::int32_t kWeek = 1;
constexpr std::int64_t kTopRows = 20;

// A fresh database folder with kPlayers ranked players, removed at the end.
class SeededDatabase {
  public:
    SeededDatabase() : dir_("rank-bench") {
        store_ = rs::RankStore::open(dir_.file("rank.sqlite"));
        std::mt19937 rng(5);
        rs::RankStore::Transaction tx(*store_, true);
        for (std::int32_t sn = 1; sn <= kPlayers; ++sn) {
            store_->report(rs::MatchReport{sn, "player" + std::to_string(sn),
                                           static_cast<std::int32_t>(rng() % 5000),
                                           static_cast<std::int32_t>(rng() % 20), 10, 0, 0},
                           kWeek);
        }
        tx.commit();
    }
    ~SeededDatabase() { store_.reset(); }
    rs::RankStore& store() { return *store_; }

  private:
    test_support::TempDir dir_;
    std::unique_ptr<rs::RankStore> store_;
};

std::int32_t sn_of(int client, int cycle) {
    return 1 + (client * 97 + cycle * 13) % kPlayers;
}

rs::MatchReport report_of(std::int32_t sn) {
    return rs::MatchReport{sn, "player" + std::to_string(sn), 3, 1, 10, 0, 0};
}

// One loopback client of the load: its socket, where it stands in its cycle, and what it has
// received so far.
struct LoadClient {
    int fd = -1;
    int cycle = 0;
    int step = 0;  // 0 top list, 1 near list, 2 report and own rank
    std::vector<std::uint8_t> pending;
};

bool send_all(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::vector<std::uint8_t> exchange_of(int client, const LoadClient& c) {
    const std::int32_t sn = sn_of(client, c.cycle);
    auto id = [](PROTOCOL p) { return static_cast<std::int16_t>(p); };
    if (c.step == 0)
        return server_wire::FrameWriter(id(PROTOCOL::RANK_LIST_REQ)).i32(sn).finish();
    if (c.step == 1)
        return server_wire::FrameWriter(id(PROTOCOL::RANK_NEAR_LIST_REQ)).i32(sn).finish();
    const auto r = report_of(sn);
    auto bytes = server_wire::FrameWriter(id(PROTOCOL::END_GAME_REQ))
                     .i32(sn)
                     .str(r.name)
                     .i32(r.rating)
                     .i32(r.kills)
                     .i32(r.level)
                     .i32(r.gold)
                     .i32(r.iron)
                     .finish();
    const auto rank = server_wire::FrameWriter(id(PROTOCOL::MY_RANK_REQ)).i32(sn).finish();
    bytes.insert(bytes.end(), rank.begin(), rank.end());
    return bytes;
}

std::int16_t expected_reply(int step) {
    static constexpr PROTOCOL kReplies[] = {PROTOCOL::RANK_LIST_REQ, PROTOCOL::RANK_NEAR_LIST_REQ,
                                            PROTOCOL::MY_RANK_REQ};
    return static_cast<std::int16_t>(kReplies[step]);
}

// Takes one whole reply off the client's received bytes; 0 when none is complete yet,
// -1 when it is not the reply the client waits for.
int take_reply(LoadClient& c) {
    if (c.pending.size() < 4)
        return 0;
    const auto len = static_cast<std::size_t>(c.pending[0] | (c.pending[1] << 8));
    if (c.pending.size() < 2 + len)
        return 0;
    const auto id = static_cast<std::int16_t>(c.pending[2] | (c.pending[3] << 8));
    c.pending.erase(c.pending.begin(), c.pending.begin() + static_cast<std::ptrdiff_t>(2 + len));
    return id == expected_reply(c.step) ? 1 : -1;
}

int connect_to(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        throw std::runtime_error("cannot connect to the rank server");
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

void BM_ServerOverLoopback(benchmark::State& state) {
    SeededDatabase db;
    rs::ServiceConfig cfg;
    cfg.top_rows = kTopRows;
    rs::Service service(db.store(), rs::WeekClock::fixed(kWeek), std::move(cfg));
    rs::ServerOptions opt;
    opt.port = 0;
    rs::Server server(opt, service);
    std::thread io([&] { server.run(); });

    std::vector<LoadClient> clients(kClients);
    for (auto& c : clients)
        c.fd = connect_to(server.port());
    std::vector<pollfd> polls(kClients);
    std::int64_t answered = 0;
    std::int64_t replies = 0;
    bool failed = false;
    for (auto _ : state) {
        int busy = kClients;
        for (int i = 0; i < kClients; ++i) {
            clients[i].cycle = 0;
            clients[i].step = 0;
            failed |= !send_all(clients[i].fd, exchange_of(i, clients[i]));
        }
        while (busy > 0 && !failed) {
            for (int i = 0; i < kClients; ++i)
                polls[i] = pollfd{clients[i].fd, POLLIN, 0};
            if (::poll(polls.data(), polls.size(), 10000) <= 0) {
                failed = true;
                break;
            }
            for (int i = 0; i < kClients && !failed; ++i) {
                if ((polls[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                    continue;
                LoadClient& c = clients[i];
                std::uint8_t buf[4096];
                const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
                if (n <= 0) {
                    failed = true;
                    break;
                }
                c.pending.insert(c.pending.end(), buf, buf + n);
                for (int got; (got = take_reply(c)) != 0;) {
                    if (got < 0) {
                        failed = true;
                        break;
                    }
                    ++replies;
                    answered += c.step == 2 ? 2 : 1;
                    if (++c.step == 3) {
                        c.step = 0;
                        if (++c.cycle == kCyclesPerClient) {
                            --busy;
                            break;
                        }
                    }
                    failed |= !send_all(c.fd, exchange_of(i, c));
                }
            }
        }
        if (failed)
            break;
    }
    for (auto& c : clients)
        ::close(c.fd);
    server.stop();
    io.join();
    if (failed || answered == 0) {
        state.SkipWithError("the server did not answer every request");
        return;
    }
    state.counters["replies"] = static_cast<double>(replies);
    state.SetItemsProcessed(answered);
}
BENCHMARK(BM_ServerOverLoopback)->UseRealTime();

// The same requests, one transaction each with the same ban check and operation, straight
// on the database.
void BM_PlainDatabaseLoop(benchmark::State& state) {
    SeededDatabase db;
    rs::RankStore& store = db.store();
    std::int64_t answered = 0;
    std::int64_t rows = 0;
    auto read = [&](std::int32_t sn, auto op) {
        rs::RankStore::Transaction tx(store, false);
        if (!store.banned(sn))
            rows += op();
        tx.commit();
    };
    for (auto _ : state) {
        for (int cycle = 0; cycle < kCyclesPerClient; ++cycle) {
            for (int client = 0; client < kClients; ++client) {
                const std::int32_t sn = sn_of(client, cycle);
                read(sn, [&] {
                    return static_cast<std::int64_t>(
                        store.top_list(sn, kWeek, kTopRows).rows.size());
                });
                read(sn, [&] {
                    return static_cast<std::int64_t>(store.near_list(sn, kWeek).rows.size());
                });
                {
                    rs::RankStore::Transaction tx(store, true);
                    if (!store.banned(sn))
                        store.report(report_of(sn), kWeek);
                    tx.commit();
                }
                read(sn, [&] { return store.my_index(sn, kWeek); });
                answered += kRequestsPerCycle;
            }
        }
    }
    benchmark::DoNotOptimize(rows);
    state.counters["rows"] = static_cast<double>(rows);
    state.SetItemsProcessed(answered);
}
BENCHMARK(BM_PlainDatabaseLoop)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return ironmere_bench::run_with_ratio(argc, argv,
                                          {.name = "rank_server",
                                           .numerator = "BM_ServerOverLoopback",
                                           .denominator = "BM_PlainDatabaseLoop",
                                           .op = ">=",
                                           .target = 0.5,
                                           .figure = "items_per_second"});
}
