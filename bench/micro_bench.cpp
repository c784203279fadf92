// The address lookup against the floor of a raw-socket HTTP/1.0 GET to the
// same loopback service, and the key read of a real-sized nwncdkey.ini.
#include <string>


#include <benchmark/benchmark.h>

#include "net/address_lookup.h"
#include "game/cd_key.h"
#include "game/game_location.h"
#include "support/temp_dir.h"
#include "support/test_service.h"

namespace {

using velinfo::testing::Behaviour;
using velinfo::testing::HttpReply;
using velinfo::testing::TestService;

TestService& Service()
{
    static TestService service(Behaviour{HttpReply("HTTP/1.0 200 OK", "Content-Type: text/plain\r\n", "203.0.113.7")});
    return service;
}

// The floor: connect, send the same request, read until the service closes.
std::string RawGet(int port)
{
    const std::string request = "GET /getip.php HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                "\r\nUser-Agent: wxWidgets 2.x\r\n\r\n";
    std::string reply;
    velinfo::testing::ExchangeWithLoopback(port, request, reply);
    const std::size_t body = reply.find("\r\n\r\n");
    return body == std::string::npos ? std::string() : reply.substr(body + 4, 64);
}

void RawSocketGet(benchmark::State& state)
{
    const int port = Service().port();
    for (auto _ : state)
        benchmark::DoNotOptimize(RawGet(port));
}
BENCHMARK(RawSocketGet)->Unit(benchmark::kMicrosecond)->UseRealTime();

void AddressLookup(benchmark::State& state)
{
    const std::string url = Service().Url();
    for (auto _ : state)
        benchmark::DoNotOptimize(velinfo::LookUpPublicAddress(url));
}
BENCHMARK(AddressLookup)->Unit(benchmark::kMicrosecond)->UseRealTime();

void KeyRead(benchmark::State& state)
{
    // A key file as the game writes it: a few sections, the key lines.
    static velinfo::testing::TempDir dir;
    dir.Write("nwncdkey.ini",
              "[CDKEY]\r\nKey1=ABCDE-FGHIJ-KLMNO-PQRST\r\nKey2=UVWXY-ZABCD-EFGHI-JKLMN\r\n"
              "Key3=OPQRS-TUVWX-YZABC-DEFGH\r\n\r\n[Language]\r\nLang=0\r\n");
    const wxString folder = dir.path().string();
    for (auto _ : state)
        benchmark::DoNotOptimize(velinfo::ReadPublicKey(folder));
}
BENCHMARK(KeyRead)->Unit(benchmark::kMicrosecond);

// The whole search, in the home scripts/bench points HOME at: every prefix
// read before the game turns up in the last place.
void GameSearch(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(velinfo::FindGameLocation());
}
BENCHMARK(GameSearch)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
