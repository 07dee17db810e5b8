/*
 * Gives Linux sample paths as English and Spanish pairs; only the folder example differs between
 * the languages.
 */
#include "platform/path_examples.h"

namespace vx::app {

Text pathExample(PathExample example) {
    switch (example) {
    case PathExample::projectFolder:
        return {"~/repos/my-app (can be empty for now)", "~/repos/mi-app (puede quedar vacía por ahora)"};
    case PathExample::executable:
        return {"/usr/bin/godot", "/usr/bin/godot"};
    case PathExample::sshKey:
        return {"~/.ssh/id_ed25519", "~/.ssh/id_ed25519"};
    }
    // Reached only by a value outside the enumerators.
    return {"", ""};
}

}  // namespace vx::app
