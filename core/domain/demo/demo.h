// The demo project a first start finds: a login flow blueprint with six
// specified steps and a function set over its login part, built from built-in
// data and seeded once.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/blueprint/blueprint.h"
#include "domain/blueprint/blueprint_store.h"
#include "domain/blueprint/spec.h"
#include "domain/project/project_store.h"
#include "domain/store/storage.h"
#include "json/json.h"

namespace vx {

inline constexpr std::string_view kDemoProjectId = "00000000-0000-4000-8000-0000000000d0";
inline constexpr std::string_view kDemoBlueprintId = "00000000-0000-4000-8000-0000000000d1";
inline constexpr std::string_view kDemoFunctionSetId = "00000000-0000-4000-8000-0000000000f0";

struct DemoContent {
    Project project;
    Blueprint blueprint;
};

// Both carry one reading of the clock; cannot fail.
DemoContent build_demo_blueprint();

// A node without spec; properties other than an object give an empty object.
Node demo_node(std::string_view id, NodeKind kind, std::string_view name, std::string_view description,
               double x, double y, std::optional<std::string_view> parent_id, const json::Value& properties);
Connection demo_connection(std::string_view id, std::string_view source, std::string_view target,
                           ConnectionKind kind, std::optional<std::string_view> label,
                           std::string_view description);
// Accepted, no proposal; ports untyped and undescribed.
ComponentSpec demo_spec(std::string_view objective, Program pseudocode,
                        const std::vector<std::string>& inputs, const std::vector<std::string>& outputs,
                        std::string_view mini_prompt, const std::vector<std::string>& acceptance_criteria);

struct DemoSeed {
    Project project;
    BlueprintSummary blueprint;
    bool seeded = false;
};

// Writes the project and its blueprint when the demo project is missing, and
// the demo function set whenever it is missing.
DemoSeed seed_demo(Storage& storage);
void seed_demo_function_set(Storage& storage, const Blueprint& blueprint);

// {"blueprint","project","seeded"}.
json::Value demo_seed_to_value(const DemoSeed& seed);

}  // namespace vx
