/*
 * Checks how animator controllers are loaded from JSON, by text, by parsed document and by file. A
 * shared sample is first loaded unchanged to pin its lookups and defaults. It is then damaged in
 * one place at a time, and the loader has to throw an error that gives the path of the fault. The
 * file test repeats this on disk, where each message must also start with the file's path. The
 * cases point into the sample by index, so reordering its parameters, layers, states or
 * transitions breaks them.
 */
#include "platform/anim/AnimatorController.h"

#include "SampleController.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

namespace kestrel::test {
namespace {

// Parsed anew on each call, so a caller may change its copy freely.
nlohmann::json Sample() { return nlohmann::json::parse(kSampleController); }

TEST(AnimatorController, LoadsTheSampleWithItsLookups) {
    auto c = AnimatorController::LoadText(kSampleController);
    EXPECT_EQ(c->name, "SampleHero");
    ASSERT_EQ(c->layers.size(), 2u);
    // Lookups return a position in the list, here the fifth parameter, and -1 for an unknown name.
    EXPECT_EQ(c->FindParameter("cancle_skill"), 4);
    EXPECT_EQ(c->FindParameter("nope"), -1);
    const AnimatorLayer& base = c->layers[0];
    EXPECT_EQ(base.defaultIndex, 1);  // "Idle", not the first state
    EXPECT_EQ(c->layers[1].defaultIndex, 0);
    // FindState's result is used as an index without a check, so the sample has to keep a state of
    // this name in its second layer.
    const AnimatorState& bomb = c->layers[1].states[c->layers[1].FindState("BT_Attack_Bomb")];
    EXPECT_FLOAT_EQ(bomb.length, 0.6f);
    EXPECT_FALSE(bomb.loop);
    EXPECT_FLOAT_EQ(bomb.speed, 1.0f);
    const AnimatorTransition& back = c->layers[1].transitions[1];
    ASSERT_TRUE(back.exitTime.has_value());
    EXPECT_FLOAT_EQ(*back.exitTime, 1.0f);
    // A transition without an exit time is told apart from one with a value by the empty optional,
    // not by a special number.
    EXPECT_FALSE(c->layers[1].transitions[0].exitTime.has_value());
    EXPECT_EQ(c->parameters[1].kind, AnimatorParameterType::Float);
    EXPECT_FLOAT_EQ(c->parameters[1].defaultFloat, 0.25f);
    EXPECT_EQ(c->parameters[3].kind, AnimatorParameterType::Trigger);
}

TEST(AnimatorController, ErrorsNameTheMemberAtFault) {
    struct Case {
        const char* pointer;  // JSON pointer to change
        nlohmann::json value;
        const char* path;     // expected error path
        const char* detail;   // part of the expected message
    };
    // Most rows overwrite a value; those that expect "unknown member" add a misspelt key next to
    // the existing ones. The error path is usually the changed member in another notation,
    // "/layers/0/states/1/length" becoming "layers[0].states[1].length". Emptying the conditions
    // of the second layer's transition 0 is reported on the transition itself: it has no exit time
    // either, so nothing is left to trigger it.
    const Case cases[] = {
        {"/parameters/1/type", "int", "parameters[1].type", "unknown parameter type"},
        {"/parameters/0/defaultValue", true, "parameters[0].defaultValue", "needs a number"},
        {"/parameters/2/defaultValue", 1, "parameters[2].defaultValue", "needs a boolean"},
        {"/parameters/5/name", "speed_move", "parameters[5].name", "second parameter"},
        {"/parameters/0/name", 7, "parameters[0].name", "string"},
        {"/layers/0/states/1/length", 0, "layers[0].states[1].length", "above 0"},
        {"/layers/0/states/1/length", "long", "layers[0].states[1].length", "number"},
        {"/layers/0/states/2/speed", -1, "layers[0].states[2].speed", "at least 0"},
        {"/layers/1/states/1/name", "Empty", "layers[1].states[1].name", "second state"},
        {"/layers/1/name", "Base", "layers[1].name", "second layer"},
        {"/layers/0/defaultState", "Run", "layers[0].defaultState", "\"Run\""},
        {"/layers/1/transitions/0/to", "BT_Attack_Bom", "layers[1].transitions[0].to", "\"BT_Attack_Bom\""},
        {"/layers/1/transitions/1/from", "Walk", "layers[1].transitions[1].from", "in layer \"Skill\""},
        {"/layers/1/transitions/2/from", "Empty", "layers[1].transitions[2].from", "any-state"},
        {"/layers/1/transitions/1/exitTime", -0.5, "layers[1].transitions[1].exitTime", "at least 0"},
        {"/layers/1/transitions/0/duration", -1, "layers[1].transitions[0].duration", "at least 0"},
        {"/layers/1/transitions/0/conditions", nlohmann::json::array(), "layers[1].transitions[0]", "condition or an exit time"},
        {"/layers/1/transitions/0/conditions/0/parameter", "attack_bom", "layers[1].transitions[0].conditions[0].parameter", "no parameter"},
        {"/layers/1/transitions/0/conditions/0/mode", "greater", "layers[1].transitions[0].conditions[0].mode", "trigger parameter"},
        {"/layers/1/transitions/0/conditions/0/mode", "ifNot", "layers[1].transitions[0].conditions[0].mode", "trigger parameter"},
        {"/layers/0/transitions/0/conditions/0/mode", "if", "layers[0].transitions[0].conditions[0].mode", "float parameter"},
        {"/layers/0/transitions/2/conditions/1/mode", "less", "layers[0].transitions[2].conditions[1].mode", "bool parameter"},
        {"/layers/0/transitions/0/conditions/0/mode", "above", "layers[0].transitions[0].conditions[0].mode", "unknown condition mode"},
        {"/layers/1/states", nlohmann::json::array(), "layers[1].states", "at least one state"},
        {"/layers", nlohmann::json::array(), "layers", "at least one layer"},
        {"/layers/0/states/1/lenght", 2, "layers[0].states[1].lenght", "unknown member"},
        {"/layers/1/transitions/1/exittime", 1, "layers[1].transitions[1].exittime", "unknown member"},
        {"/layers/1/transitions/0/conditions/0/treshold", 1, "layers[1].transitions[0].conditions[0].treshold", "unknown member"},
        {"/parameters/3/default", true, "parameters[3].default", "unknown member"},
        {"/layer", nlohmann::json::array(), "layer", "unknown member"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that one fault is in the document at a time and can't
        // hide the next.
        nlohmann::json doc = Sample();
        // Indexing with a JSON pointer creates a missing object member, which is how the misspelt
        // keys get in.
        doc[nlohmann::json::json_pointer(c.pointer)] = c.value;
        try {
            AnimatorController::Load(doc);
            // Reached only if Load didn't throw. It records a failure without ending the test, so
            // the remaining cases still run.
            ADD_FAILURE() << c.pointer << ": loaded";
        } catch (const json::JsonError& e) {
            // The path has to match exactly; of the message only a part is compared, which leaves
            // its wording free to change around that.
            EXPECT_EQ(e.path(), c.path) << c.pointer << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.detail), std::string::npos) << c.pointer << ": " << e.what();
        }
    }
}

TEST(AnimatorController, FilesNameThemselvesInErrors) {
    // The process id keeps test processes that run at the same time out of each other's files.
    auto dir = std::filesystem::temp_directory_path() / ("kestrel_anim_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto write = [&](const std::string& name, const std::string& text) {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the path is returned.
        std::ofstream(dir / name) << text;
        return dir / name;
    };
    auto good = write("good.json", std::string(kSampleController));
    EXPECT_EQ(AnimatorController::LoadFile(good)->layers.size(), 2u);

    nlohmann::json doc = Sample();
    doc["layers"][1]["transitions"][0]["to"] = "Nowhere";
    auto bad = write("bad.json", doc.dump());
    auto broken = write("broken.json", "{\"name\": ");
    struct Case {
        std::filesystem::path path;
        const char* detail;
    };
    // One case for each stage of loading: valid JSON that the controller rejects, text that breaks
    // off before the value, and a file that doesn't exist.
    const Case cases[] = {{bad, "layers[1].transitions[0].to: no state named \"Nowhere\""},
                          {broken, "syntax error"},
                          {dir / "missing.json", "cannot be read"}};
    for (const Case& c : cases) {
        try {
            AnimatorController::LoadFile(c.path);
            ADD_FAILURE() << c.path << " loaded";
        } catch (const std::runtime_error& e) {
            std::string what = e.what();
            // A search backwards from position 0 can match only at the very start, so this tests
            // for the prefix, as in "<dir>/bad.json: layers[1]...".
            EXPECT_EQ(what.rfind(c.path.string() + ": ", 0), 0u) << what;
            EXPECT_NE(what.find(c.detail), std::string::npos) << what;
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kestrel::test
