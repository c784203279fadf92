#pragma once

namespace velinfo {

// The address service this program was built against.
const char* ServiceUrl();

}  // namespace velinfo
