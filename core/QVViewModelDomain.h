#pragma once

// The error domain of the checks that view models make before they send anything.
inline constexpr const char* kQVViewModelDomain = "kQVViewModelDomain";
