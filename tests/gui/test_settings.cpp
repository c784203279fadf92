// What the window under test is built against: the tests' own address
// service and fake game server, on loopback ports the parent test took from
// the system and passes in the environment, so that runs side by side
// never meet on a port.
#include <cstdlib>
#include <string>

#include "game/edition.h"
#include "net/game_server.h"
#include "net/service_url.h"

namespace {

std::string PortFromEnvironment(const char* name)
{
    const char* text = std::getenv(name);
    const std::string port = text ? text : "";
    // Nothing usable: port 1, where nothing answers.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
        return "1";
    return port;
}

}  // namespace

const char* velinfo::ServiceUrl()
{
    static const std::string url = "http://127.0.0.1:" + PortFromEnvironment("VELINFO_TEST_SERVICE_PORT") + "/getip.php";
    return url.c_str();
}

const char* velinfo::GameServerSetting()
{
    static const std::string setting = "127.0.0.1:" + PortFromEnvironment("VELINFO_TEST_GAME_PORT");
    return setting.c_str();
}

// The edition the parent names for this window (VELINFO_TEST_GAME_EDITION),
// else none, as in a build without the setting.
const char* velinfo::GameEditionSetting()
{
    static const std::string edition = std::getenv("VELINFO_TEST_GAME_EDITION") ? std::getenv("VELINFO_TEST_GAME_EDITION") : "";
    return edition.c_str();
}
