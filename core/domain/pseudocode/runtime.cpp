/*
 * Executes a pseudocode program step by step and answers with a JSON report of its result, errors,
 * trace, final variables and coverage. simulate_program fills one RunState, picks the statement
 * list to start from and hands it to Executor, whose list, one and per-kind functions call each
 * other recursively for blocks and calls. Control travels back as a Flow: Normal goes on to the
 * next statement, while Return, Raise and Stop unwind the enclosing blocks. Failures while running
 * become entries in run.errors followed by Stop. The step count, the truncated flag, the stores
 * and the visited paths are shared by all levels, whereas the variables are swapped for the length
 * of a call.
 */
#include "domain/pseudocode/runtime.h"

#include <algorithm>
#include <utility>

#include "domain/common/error.h"

namespace vx {

namespace {

std::string shown(const SimValue& value) {
    return value_to_text(value, max_trace_detail_bytes);
}

json::Value error_entry(std::string_view code, std::string message) {
    json::Value entry = json::Value::object();
    entry["code"] = std::string(code);
    entry["message"] = std::move(message);
    return entry;
}

// Ends the whole run, not just the current block: blocks pass any flow other than Normal upwards,
// and a call passes Stop on to its caller too.
Flow stop() {
    return Flow{Flow::Kind::Stop, {}, {}, {}};
}

// The error is recorded here once, so callers only have to return the resulting flow. No step is
// counted, and a statement that fails before its own record_step stays out of the trace and the
// visited set.
Flow fail(RunState& run, std::string_view code, std::string message) {
    run.errors.push_back(error_entry(code, std::move(message)));
    return stop();
}

// The false result lets both step counters return this call directly. Each of them leaves early
// once truncated is set, which keeps E_LIMIT from being added a second time.
bool over_step_limit(RunState& run) {
    run.truncated = true;
    run.errors.push_back(error_entry("E_LIMIT", "límite de pasos alcanzado: posible bucle infinito"));
    return false;
}

// A step that is counted but not traced: a MIENTRAS round whose body took no
// step, so that such a loop still ends at the limit.
bool count_idle_round(RunState& run) {
    if (run.truncated) return false;
    ++run.steps;
    if (run.steps > run.limits.max_steps) return over_step_limit(run);
    return true;
}

// The value of an expression text, or the failure text.
struct Evaluated {
    SimValue value;
    // Set exactly when evaluation failed, and to be tested before value is used: a null value is
    // also an ordinary result, so it cannot signal failure.
    std::optional<std::string> error;
};

// Parses the text again on each evaluation, so a loop condition is reparsed every round. Only
// ExpressionError becomes a failure text; any other exception leaves the run.
Evaluated evaluate_text(const RunState& run, const std::string& text) {
    try {
        return {evaluate_expression(parse_expression(text), run.variables, run.data), std::nullopt};
    } catch (const ExpressionError& error) {
        return {SimValue(), std::string(error.what())};
    }
}

// Builds the trace detail, so it has to be called before the value is moved into the variables.
// Name and value are each held to the limit here, and record_step cuts the joined text once more.
std::string assigned(const std::string& variable, const SimValue& value) {
    return cut_text(variable, max_trace_detail_bytes) + " = " + shown(value);
}

// The bounds a data store keeps after one more row.
std::optional<std::string> store_bound_error(const std::string& target, const SimValue& store,
                                             const SimValue& row) {
    // The added 1 is the row itself, on top of what it contains: a store counting 10 elements and
    // a row counting 4 give 15.
    std::size_t elements = store.element_count() + 1 + row.element_count();
    std::size_t bytes = store.text_bytes() + row.text_bytes();
    // A row sits one level below the store's list. With a store nesting of 1 and a row nesting of
    // 2, the result is max(1, 3) = 3.
    std::size_t nesting = std::max(store.nesting(), row.nesting() + 1);
    std::string head = "GUARDAR en «" + target + "»: el almacén pasaría de ";
    if (elements > max_value_elements) return head + std::to_string(max_value_elements) + " elementos";
    if (bytes > max_value_text_bytes) return head + std::to_string(max_value_text_bytes) + " bytes de texto";
    if (nesting > max_value_nesting)
        return head + std::to_string(max_value_nesting) + " niveles de anidamiento";
    return std::nullopt;
}

// Each kind runs in its own function so that the recursion through nested
// bodies and calls keeps small stack frames.
class Executor {
public:
    explicit Executor(RunState& run) : run_(run) {}

    // Runs the statements in order until one yields a flow other than Normal. The depth counts
    // calls only: a nested block passes on its own depth, and llamar adds one. With max_depth 2
    // the entry list runs at 0, two nested calls run at 1 and 2, and a third fails.
    Flow list(const StatementList& statements, std::string_view prefix, std::uint8_t depth) {
        if (depth > run_.limits.max_depth) {
            return fail(run_, "E_DEPTH", "demasiada profundidad de llamadas (posible recursión infinita)");
        }
        // Blocks and calls both count here, since both use up native stack. The check comes before
        // the increment, so max_body_nesting lists may be open at once and the next one is
        // refused.
        if (run_.body_nesting >= max_body_nesting) {
            return fail(run_, "E_DEPTH",
                        "demasiados bloques y llamadas anidados (más de " + std::to_string(max_body_nesting) +
                            " niveles)");
        }
        // Lowers the counter on each way out of the function, early returns and exceptions
        // included. A missed decrement would make later sibling blocks look nested.
        struct Nested {
            std::size_t& count;
            explicit Nested(std::size_t& counter) : count(counter) { ++count; }
            ~Nested() { --count; }
            Nested(const Nested&) = delete;
            Nested& operator=(const Nested&) = delete;
        } nested(run_.body_nesting);
        for (std::size_t i = 0; i < statements.size(); ++i) {
            // Nothing runs once the step limit has stopped the run.
            if (run_.truncated) return stop();
            // The path is the prefix plus the index. Statement 0 in the body of the SI at 2 is
            // \"2.0\"; in the second round of a PARA CADA at 2 it is \"2.1.0\".
            std::string path = std::string(prefix) + std::to_string(i);
            Flow flow = one(statements[i], std::move(path), depth);
            if (flow.kind != Flow::Kind::Normal) return flow;
        }
        return Flow{};
    }

private:
    Flow one(const Statement& statement, std::string path, std::uint8_t depth) {
        switch (statement.op()) {
        case StatementOp::Proceso:
            // Reaching a definition marks it visited but takes no step and does not run its body;
            // that happens through llamar, or when simulate_program selects it as the entry.
            run_.visited.insert(std::move(path));
            return Flow{};
        case StatementOp::Recibir:
            return recibir(std::get<Recibir>(statement.node), std::move(path));
        case StatementOp::Definir:
            return definir(std::get<Definir>(statement.node), std::move(path));
        case StatementOp::Asignar:
            return asignar(std::get<Asignar>(statement.node), std::move(path));
        case StatementOp::Consultar:
            return consultar(std::get<Consultar>(statement.node), std::move(path));
        case StatementOp::Guardar:
            return guardar(std::get<Guardar>(statement.node), std::move(path));
        case StatementOp::Si:
            return si(std::get<Si>(statement.node), std::move(path), depth);
        case StatementOp::ParaCada:
            return para_cada(std::get<ParaCada>(statement.node), std::move(path), depth);
        case StatementOp::Mientras:
            return mientras(std::get<Mientras>(statement.node), std::move(path), depth);
        case StatementOp::Llamar:
            return llamar(std::get<Llamar>(statement.node), std::move(path), depth);
        case StatementOp::Devolver:
            return devolver(std::get<Devolver>(statement.node), std::move(path));
        case StatementOp::GenerarError:
            return generar_error(std::get<GenerarError>(statement.node), std::move(path));
        case StatementOp::Finalizar:
            // Stops without adding an error of its own, so a program ended this way can still
            // report ok. Inside a called process it ends the caller as well.
            record_step(run_, std::move(path), "FINALIZAR", "");
            return stop();
        }
        return Flow{};
    }

    // Turns the answer of record_step into a flow. The simple statements apply their effect before
    // calling this, so the statement that breaks the limit has changed its variable or store
    // although it is missing from the trace.
    Flow step(std::string path, std::string_view op, std::string detail) {
        return record_step(run_, std::move(path), op, std::move(detail)) ? Flow{} : stop();
    }

    [[gnu::noinline]] Flow recibir(const Recibir& s, std::string path) {
        SimValue value;
        // An input is consumed when read. With one input for x, a second RECIBIR of x falls back
        // to the source store, or fails with E_INPUT if there is no source or its store is missing
        // or empty.
        if (auto input = run_.inputs.find(s.variable); input != run_.inputs.end()) {
            value = std::move(input->second);
            run_.inputs.erase(input);
        } else if (auto store = s.source ? run_.data.find(*s.source) : run_.data.end();
                   store != run_.data.end() && !store->second.as_list().empty()) {
            // The row is copied and stays in the store, so repeating the statement yields the same
            // first row unless the store changes. as_list fits here because run_.data is filled
            // with lists only, by simulate_program and guardar.
            value = store->second.as_list().front();
        } else {
            return fail(run_, "E_INPUT",
                        "RECIBIR: falta la entrada «" + s.variable + "»; el escenario debe proporcionarla");
        }
        std::string detail = assigned(s.variable, value);
        run_.variables.insert_or_assign(s.variable, std::move(value));
        return step(std::move(path), "RECIBIR", std::move(detail));
    }

    [[gnu::noinline]] Flow definir(const Definir& s, std::string path) {
        // Stays null when the statement has no value, so the variable still exists afterwards.
        SimValue value;
        if (s.value) {
            Evaluated result = evaluate_text(run_, *s.value);
            if (result.error) return fail(run_, "E_EXPR", std::move(*result.error));
            value = std::move(result.value);
        }
        std::string detail = assigned(s.variable, value);
        run_.variables.insert_or_assign(s.variable, std::move(value));
        return step(std::move(path), "DEFINIR", std::move(detail));
    }

    [[gnu::noinline]] Flow asignar(const Asignar& s, std::string path) {
        Evaluated result = evaluate_text(run_, s.expression);
        if (result.error) return fail(run_, "E_EXPR", std::move(*result.error));
        std::string detail = assigned(s.variable, result.value);
        run_.variables.insert_or_assign(s.variable, std::move(result.value));
        return step(std::move(path), "ASIGNAR", std::move(detail));
    }

    [[gnu::noinline]] Flow consultar(const Consultar& s, std::string path) {
        // A store that does not exist is queried as an empty list, not reported as an error.
        SimValue rows = SimValue::list({});
        if (auto store = run_.data.find(s.target); store != run_.data.end()) rows = store->second;
        std::string criterion = trim_white_space(s.query);
        SimValue result;
        if (criterion.empty() || criterion == "all" || criterion == "todos") {
            result = rows;
        } else if (criterion == "first" || criterion == "primero") {
            // Without rows the result stays null.
            if (!rows.as_list().empty()) result = rows.as_list().front();
        } else {
            try {
                // Parsed once for all rows. An error in the filter, or in evaluating it for a
                // single row, abandons the whole query and leaves the destination variable as it
                // was.
                Expression filter = parse_expression(criterion);
                SimValue::List kept;
                const DataStores no_data;
                for (const SimValue& row : rows.as_list()) {
                    // Built afresh per row, so a field absent from one row cannot keep the value
                    // of the row before. The filter sees the row's fields but neither the
                    // program's variables nor its stores; a row that is not an object offers no
                    // names at all.
                    Variables fields;
                    if (row.kind() == SimValue::Kind::Object) {
                        for (const auto& [key, field] : row.as_object())
                            fields.insert_or_assign(key, field);
                    }
                    if (value_truth(evaluate_expression(filter, fields, no_data))) kept.push_back(row);
                }
                result = SimValue::list(std::move(kept));
            } catch (const ExpressionError& error) {
                return fail(run_, "E_QUERY", error.what());
            }
        }
        // Checked after the query has run, so a faulty filter is reported ahead of a missing
        // destination.
        if (!s.into) {
            return fail(run_, "E_QUERY", "CONSULTAR sobre «" + s.target + "» sin destino EN <variable>");
        }
        std::size_t count = result.kind() == SimValue::Kind::List ? result.as_list().size() : 1;
        std::string detail = s.target + " donde " + s.query + " → " + *s.into + " (" + std::to_string(count) +
                             " resultado(s))";
        run_.variables.insert_or_assign(*s.into, std::move(result));
        return step(std::move(path), "CONSULTAR", cut_text(std::move(detail), max_trace_detail_bytes));
    }

    [[gnu::noinline]] Flow guardar(const Guardar& s, std::string path) {
        if (!s.value) return fail(run_, "E_STORE", "GUARDAR en «" + s.target + "» sin valor");
        Evaluated result = evaluate_text(run_, *s.value);
        if (result.error) return fail(run_, "E_STORE", std::move(*result.error));
        auto store = run_.data.find(s.target);
        // The first save creates the store, which lets a program write to a name absent from the
        // supplied data.
        if (store == run_.data.end()) store = run_.data.emplace(s.target, SimValue::list({})).first;
        // Must come before the push, so that a store over the bounds is never built.
        if (auto error = store_bound_error(s.target, store->second, result.value)) {
            return fail(run_, "E_STORE", std::move(*error));
        }
        // Taken before the value is moved into the store on the next line.
        std::string detail = cut_text(s.target, max_trace_detail_bytes) + " ← " + shown(result.value);
        store->second.push_back(std::move(result.value));
        return step(std::move(path), "GUARDAR", std::move(detail));
    }

    [[gnu::noinline]] Flow si(const Si& s, std::string path, std::uint8_t depth) {
        Evaluated result = evaluate_text(run_, s.condition);
        if (result.error) return fail(run_, "E_EXPR", std::move(*result.error));
        bool holds = value_truth(result.value);
        // Copied before path is moved into the step. Both branches use this prefix, so \"3.0\"
        // names the first statement of whichever branch ran.
        std::string prefix = path + ".";
        Flow flow = step(std::move(path), "SI", s.condition + " → " + (holds ? "ENTONCES" : "SINO"));
        if (flow.kind != Flow::Kind::Normal) return flow;
        return list(holds ? s.then_body : s.else_body, prefix, depth);
    }

    [[gnu::noinline]] Flow para_cada(const ParaCada& s, std::string path, std::uint8_t depth) {
        Evaluated result = evaluate_text(run_, s.collection);
        if (result.error) return fail(run_, "E_EXPR", std::move(*result.error));
        // Null is accepted and walks zero items; other values that are not lists end the run with
        // E_ITER.
        if (result.value.kind() != SimValue::Kind::List && !result.value.is_null()) {
            return fail(run_, "E_ITER", "PARA CADA sobre " + shown(result.value) + " que no es lista");
        }
        // A private copy of the items, so that a body appending to the store it
        // walks appends in place instead of copying the store on every row.
        SimValue::List items;
        if (!result.value.is_null()) items = result.value.as_list();
        // Lets go of the evaluated list before the body runs, leaving items as the loop's own
        // copy. Rows the body appends to the same store are therefore not visited, and the loop
        // ends after the original number of rounds.
        result.value = SimValue();
        std::string base = path + ".";
        Flow flow = step(std::move(path), "PARA_CADA",
                         s.variable + " EN (" + std::to_string(items.size()) + " elemento(s))");
        if (flow.kind != Flow::Kind::Normal) return flow;
        for (std::size_t k = 0; k < items.size(); ++k) {
            // Overwrites whatever the body assigned to the variable in the round before. After the
            // loop the variable keeps its last value; with no items it is not touched.
            run_.variables.insert_or_assign(s.variable, items[k]);
            Flow body = list(s.body, base + std::to_string(k) + ".", depth);
            if (body.kind != Flow::Kind::Normal) return body;
        }
        return Flow{};
    }

    [[gnu::noinline]] Flow mientras(const Mientras& s, std::string path, std::uint8_t depth) {
        std::string prefix = path + ".";
        Flow flow = step(std::move(path), "MIENTRAS", s.condition);
        if (flow.kind != Flow::Kind::Normal) return flow;
        // Only the statement itself is a step; later checks of the condition are not.
        for (;;) {
            Evaluated result = evaluate_text(run_, s.condition);
            if (result.error) return fail(run_, "E_EXPR", std::move(*result.error));
            if (!value_truth(result.value)) return Flow{};
            // Compared after the body to detect a round that took no step, as with an empty body.
            const std::uint64_t before = run_.steps;
            Flow body = list(s.body, prefix, depth);
            if (body.kind != Flow::Kind::Normal) return body;
            // Needed when the limit falls on a DEVOLVER inside a process called by the body's last
            // statement: the call then ends as Normal with truncated set. Stopping here avoids
            // evaluating the condition again.
            if (run_.truncated) return stop();
            // With a limit of 1000, an empty body and a condition that stays true, the statement
            // is step 1 and the 1000th idle round makes 1001, which ends the run with a single
            // trace line.
            if (run_.steps == before && !count_idle_round(run_)) return stop();
        }
    }

    [[gnu::noinline]] Flow llamar(const Llamar& s, std::string path, std::uint8_t depth) {
        // Names are lowered here just as when simulate_program registers them, so calls match
        // regardless of case.
        auto process = run_.processes.find(to_lower_full(s.process));
        if (process == run_.processes.end()) {
            return fail(
                run_, "E_CALL",
                "LLAMAR: no existe el proceso «" + s.process + "» (advertencia VBC: call_unknown_target)");
        }
        std::vector<SimValue> arguments;
        std::string shown_arguments;
        // Arguments are evaluated in the caller's variables, before the swap. A failure in any of
        // them, even one beyond the parameter count, ends the run before the call is traced.
        for (const std::string& arg : s.args) {
            Evaluated result = evaluate_text(run_, arg);
            if (result.error) return fail(run_, "E_EXPR", std::move(*result.error));
            if (!arguments.empty()) shown_arguments += ", ";
            // Stops adding values once the text is past the limit, since the detail is cut in any
            // case; the arguments themselves are all still evaluated and kept.
            if (shown_arguments.size() <= max_trace_detail_bytes) shown_arguments += shown(result.value);
            arguments.push_back(std::move(result.value));
        }
        std::string prefix = path + ".";
        Flow flow = step(std::move(path), "LLAMAR", s.process + "(" + shown_arguments + ")");
        if (flow.kind != Flow::Kind::Normal) return flow;

        Variables callee;
        const ProcessDef& definition = process->second;
        for (std::size_t i = 0; i < definition.params.size(); ++i) {
            // Parameters are matched by position: with three parameters and two arguments the
            // third is null, and surplus arguments are dropped.
            callee.insert_or_assign(definition.params[i], i < arguments.size() ? arguments[i] : SimValue());
        }
        // From here the callee sees its parameters and not the caller's variables, which wait in
        // the local map. Stores, remaining inputs, steps and errors stay shared.
        std::swap(run_.variables, callee);
        Flow outcome = list(*definition.body, prefix, static_cast<std::uint8_t>(depth + 1));
        // Done before the outcome is examined, so that the destination variable is set in the
        // caller, and a run stopped deep inside calls still reports the entry level's variables.
        std::swap(run_.variables, callee);

        switch (outcome.kind) {
        case Flow::Kind::Normal:
            // A process that ends without DEVOLVER sets the destination to null, replacing any
            // earlier value.
            if (s.into) run_.variables.insert_or_assign(*s.into, SimValue());
            return Flow{};
        case Flow::Kind::Return:
            if (s.into) run_.variables.insert_or_assign(*s.into, std::move(outcome.value));
            return Flow{};
        // A raised error is recorded at the innermost call and becomes Stop, so callers further
        // out neither see a Raise nor record it again.
        case Flow::Kind::Raise: {
            json::Value entry = error_entry(outcome.code.value_or(""), std::move(outcome.message));
            entry["raised_in_call"] = s.process;
            run_.errors.push_back(std::move(entry));
            return stop();
        }
        case Flow::Kind::Stop:
            return stop();
        }
        return stop();
    }

    [[gnu::noinline]] Flow devolver(const Devolver& s, std::string path) {
        SimValue value;
        if (s.value) {
            Evaluated result = evaluate_text(run_, *s.value);
            if (result.error) return fail(run_, "E_EXPR", std::move(*result.error));
            value = std::move(result.value);
        }
        // The result is ignored: the Return flow is produced even when this step breaks the limit.
        // The truncated checks in list and mientras then keep the caller from going on.
        record_step(run_, std::move(path), "DEVOLVER", shown(value));
        return Flow{Flow::Kind::Return, std::move(value), {}, {}};
    }

    [[gnu::noinline]] Flow generar_error(const GenerarError& s, std::string path) {
        record_step(run_, std::move(path), "GENERAR_ERROR", s.message);
        return Flow{Flow::Kind::Raise, {}, s.message, s.code};
    }

    // Borrowed, not owned; the nested levels of one run all work on this same state.
    RunState& run_;
};

}  // namespace

// Counts the step before testing it. With a limit of 3, the fourth step raises steps to 4, sets
// truncated and returns false, while the trace keeps 3 lines.
bool record_step(RunState& run, std::string path, std::string_view op, std::string detail) {
    // Once the limit has stopped the run, no later step is counted again.
    if (run.truncated) return false;
    ++run.steps;
    if (run.steps > run.limits.max_steps) return over_step_limit(run);
    // Has to precede the trace entry, which moves path away.
    run.visited.insert(path);
    run.trace.push_back(
        TraceEntry{std::move(path), std::string(op), cut_text(std::move(detail), max_trace_detail_bytes)});
    return true;
}

Flow run_statements(RunState& run, const StatementList& statements, std::string_view prefix,
                    std::uint8_t depth) {
    return Executor(run).list(statements, prefix, depth);
}

// Counts each statement once, nested bodies included, without following calls. An SI with two
// statements in one branch and one in the other gives 1 + 2 + 1 = 4.
std::size_t count_statements(const StatementList& statements) {
    std::size_t total = 0;
    for (const Statement& statement : statements) {
        ++total;
        switch (statement.op()) {
        case StatementOp::Proceso:
            total += count_statements(std::get<Proceso>(statement.node).body);
            break;
        case StatementOp::Si: {
            const auto& s = std::get<Si>(statement.node);
            total += count_statements(s.then_body) + count_statements(s.else_body);
            break;
        }
        case StatementOp::ParaCada:
            total += count_statements(std::get<ParaCada>(statement.node).body);
            break;
        case StatementOp::Mientras:
            total += count_statements(std::get<Mientras>(statement.node).body);
            break;
        default:
            break;
        }
    }
    return total;
}

SimValue::List values_from_json_list(const json::Value& values) {
    SimValue::List out;
    if (!values.is_array()) return out;
    out.reserve(values.size());
    for (const auto& value : values)
        out.push_back(value_from_json(value));
    return out;
}

// Throws for a program that cannot be decoded, whereas failures during the run are reported inside
// the reply.
json::Value simulate_pseudocode(const json::Value& program_value, const json::Value& inputs,
                                const json::Value& data, std::uint64_t max_steps, std::uint8_t max_depth) {
    Program program;
    try {
        program = read_statement_list_value(program_value);
    } catch (const json::DecodeError& error) {
        throw CoreError::invalid_argument("programa inválido: " + std::string(error.what()));
    }
    return simulate_program(program, inputs, data, max_steps, max_depth);
}

json::Value simulate_program(const Program& program, const json::Value& inputs, const json::Value& data,
                             std::uint64_t max_steps, std::uint8_t max_depth) {
    RunState run;
    run.limits = RunLimits{max_steps, max_depth};
    for (const Statement& statement : program.statements) {
        if (const auto* process = statement.as<Proceso>()) {
            // Only top-level processes can be called. A later one whose name differs merely in
            // case replaces the earlier. The body is kept as a pointer into program, which must
            // therefore outlive the run.
            run.processes.insert_or_assign(to_lower_full(process->name),
                                           ProcessDef{process->params, &process->body});
        }
    }
    if (inputs.is_object()) {
        for (const auto& [key, value] : inputs.items())
            run.inputs.insert_or_assign(key, value_from_json(value));
    }
    if (data.is_object()) {
        for (const auto& [key, value] : data.items()) {
            // Entries that are not arrays are skipped, which keeps the stores lists throughout.
            if (value.is_array())
                run.data.insert_or_assign(key, SimValue::list(values_from_json_list(value)));
        }
    }

    static const StatementList no_statements;
    const StatementList* entry = &program.statements;
    bool only_processes = std::all_of(program.statements.begin(), program.statements.end(),
                                      [](const Statement& s) { return s.op() == StatementOp::Proceso; });
    // all_of is true for an empty list, so the emptiness test is what protects front(). When there
    // are only processes, the first one's body is the entry and paths count from its statements:
    // \"0\" is its first statement, not the process.
    if (!program.statements.empty() && only_processes) {
        const auto& first = std::get<Proceso>(program.statements.front().node);
        entry = &first.body;
        for (const std::string& param : first.params) {
            // Copied without consuming the input, so a RECIBIR of the same name can still read it.
            // A parameter without an input is left unset here, unlike in a call, where it becomes
            // null.
            if (auto input = run.inputs.find(param); input != run.inputs.end()) {
                run.variables.insert_or_assign(param, input->second);
            }
        }
    } else if (program.statements.empty()) {
        entry = &no_statements;
    }
    std::size_t total = count_statements(*entry);

    Flow flow = run_statements(run, *entry, "", 0);
    json::Value returned = nullptr;
    // Only a DEVOLVER at the entry level gets here; llamar absorbs those of called processes. In
    // the other cases returned stays null.
    if (flow.kind == Flow::Kind::Return) returned = value_to_json(flow.value);
    if (flow.kind == Flow::Kind::Raise) {
        json::Value entry_value = error_entry(flow.code.value_or(""), std::move(flow.message));
        // Marks an error raised at the entry level; one raised in a called process carries
        // raised_in_call instead.
        entry_value["raised"] = true;
        run.errors.push_back(std::move(entry_value));
    }

    json::Value trace = json::Value::array();
    for (std::size_t i = 0; i < run.trace.size(); ++i) {
        TraceEntry& item = run.trace[i];
        json::Value line = json::Value::object();
        line["i"] = static_cast<std::uint64_t>(i + 1);
        line["path"] = std::move(item.path);
        line["op"] = std::move(item.op);
        line["detail"] = std::move(item.detail);
        trace.push_back(std::move(line));
    }
    json::Value variables = json::Value::object();
    for (const auto& [name, value] : run.variables)
        variables[name] = value_to_json(value);
    json::Value unvisited = json::Value::array();
    // Looks at the direct statements of the entry list only. One that failed before its step was
    // recorded is listed too, next to those the run did not reach.
    for (std::size_t position = 0; position < entry->size(); ++position) {
        std::string path = std::to_string(position);
        if (run.visited.find(path) == run.visited.end()) unvisited.push_back(std::move(path));
    }
    json::Value coverage = json::Value::object();
    coverage["visited"] = static_cast<std::uint64_t>(run.visited.size());
    coverage["total"] = static_cast<std::uint64_t>(total);
    coverage["unvisited_roots"] = std::move(unvisited);

    json::Value reply = json::Value::object();
    // Must be read before the errors are moved into the reply two lines below.
    reply["ok"] = run.errors.empty();
    reply["returned"] = std::move(returned);
    reply["errors"] = json::Value(std::move(run.errors));
    // May exceed the number of trace lines, since idle loop rounds and the step that broke the
    // limit are counted but not traced.
    reply["steps"] = run.steps;
    reply["truncated"] = run.truncated;
    reply["trace"] = std::move(trace);
    reply["variables"] = std::move(variables);
    reply["coverage"] = std::move(coverage);
    return reply;
}

}  // namespace vx
