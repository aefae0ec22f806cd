#pragma once

namespace web {

// Why a page is about to load.
enum class NavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

}
