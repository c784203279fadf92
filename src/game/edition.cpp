/*
 * Turns a setting's text or a server's build number into an edition by plain comparison.
 */
#include "game/edition.h"

namespace velinfo {

std::optional<GameEdition> EditionNamed(std::string_view setting)
{
    // Matching is exact and case-sensitive: "EE" yields nothing.
    if (setting == "ee")
        return GameEdition::Enhanced;
    if (setting == "1.69")
        return GameEdition::Original;
    return std::nullopt;
}

GameEdition EditionOfServerBuild(unsigned long build)
{
    constexpr unsigned long kLastOriginalBuild = 8109;
    // So 8109 gives Original, 8110 Enhanced.
    return build > kLastOriginalBuild ? GameEdition::Enhanced : GameEdition::Original;
}

}  // namespace velinfo
