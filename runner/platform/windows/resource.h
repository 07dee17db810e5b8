// Resource identifiers of the runner executable.
#pragma once

#define IDI_APP_ICON 101
