// The sample login-screen mockup a project can ask for.
#pragma once

#include <string_view>

#include "domain/mockup/mockup_store.h"

namespace vx {

struct SeededMockup {
    Mockup mockup;
    // False when the project already had it.
    bool created = false;
};

// The document of the sample: a dark sign-in screen with a centred card.
MockupDoc login_mockup_document();

// Idempotent per project: returns the oldest mockup of the project named
// "Inicio de sesión" when there is one, else stores the sample.
SeededMockup seed_login_mockup(Storage& storage, std::string_view project_id);

}  // namespace vx
