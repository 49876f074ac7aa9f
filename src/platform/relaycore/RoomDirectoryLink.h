#pragma once
// What the core asks of a room directory shared by several relay processes: who may use a
// room name, and which process serves a room it does not hold. The questions are answered
// later (the directory talks to its store on a thread of its own): the relay program hands
// each answer to RelayCore::OnDirectoryAnswer on the core's thread. A relay without a
// directory never asks.
#include "platform/relaycore/Room.h"

#include <string>

namespace kestrel::relay {

enum class DirectoryOutcome {
    Held,         // the room name is this process's (a claim was granted, or it already was)
    Elsewhere,    // another process serves it, at `address`
    Missing,      // no process serves it
    Unavailable,  // the directory cannot be reached
};

struct DirectoryAnswer {
    enum class Kind { Claim, Locate };
    Kind kind = Kind::Claim;
    PeerId peer = 0;
    std::string appVersion, name;
    DirectoryOutcome outcome = DirectoryOutcome::Missing;
    std::string address;  // HOST:PORT clients reach the serving process at (Elsewhere)
};

// A room as the directory lists it for the lobbies and random joins of every relay.
struct ListedRoom {
    std::string key;       // the core's room key (application version and name)
    std::string lobbyKey;  // the core's lobby key
    std::string name;
    int players = 0, maxPlayers = 0;
    bool isOpen = true, isVisible = true;
    Properties lobbyView;  // the lobby-visible properties
    std::string address;   // HOST:PORT of the relay serving it
};

class RoomDirectoryLink {
public:
    virtual ~RoomDirectoryLink() = default;
    // Claims the room name for this process on behalf of `peer` (who is creating it).
    virtual void Claim(PeerId peer, const std::string& appVersion, const std::string& name) = 0;
    // Finds the process serving the room for `peer` (who is joining it).
    virtual void Locate(PeerId peer, const std::string& appVersion, const std::string& name) = 0;
    // The room closed here (or was never made): its name is free again.
    virtual void Release(const std::string& appVersion, const std::string& name) = 0;
    // The room's listing changed (or the room was made); `address` is filled in by the directory.
    virtual void Publish(const ListedRoom& room) = 0;
    // The room closed: it is listed no more.
    virtual void Unpublish(const std::string& key) = 0;
};

}  // namespace kestrel::relay
