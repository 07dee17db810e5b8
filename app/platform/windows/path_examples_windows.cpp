/*
 * Gives the sample paths in Windows form, with drive letters and backslashes; only the folder
 * example differs between the languages.
 */
#include "platform/path_examples.h"

namespace vx::app {

Text pathExample(PathExample example) {
    switch (example) {
    case PathExample::projectFolder:
        return {"C:\\repos\\my-app (can be empty for now)",
                "C:\\repos\\mi-app (puede quedar vacía por ahora)"};
    case PathExample::executable:
        return {"C:\\Godot\\Godot_v4.3-stable_win64.exe", "C:\\Godot\\Godot_v4.3-stable_win64.exe"};
    case PathExample::sshKey:
        return {"C:\\Users\\you\\.ssh\\id_ed25519", "C:\\Users\\you\\.ssh\\id_ed25519"};
    }
    // Reached only by a value outside the enumerators.
    return {"", ""};
}

}  // namespace vx::app
