#pragma once
// The box actions of a headless session's script (see flow/PlayScript.h), run through the home
// screen's box operations as a player would: "open-box SLOT [gems]" (a ready box opens for free;
// "gems" finishes one now for its price) and "start-countdown SLOT". An opened box's popup is
// tapped through (box, each reward, Back); the answer is the backend's, with the rewards in the
// order the popup showed them.
namespace kestrel {

class ScriptActions;

class BoxScriptActions {
public:
    static void Register(ScriptActions& actions);
};

}  // namespace kestrel
