// Messages between programs of the same user (the companion schematic editor and this one) through
// sockets in a private per-user directory, and the bounded private files that go with them.
#pragma once

#include "platform/handles.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// $XDG_RUNTIME_DIR/kdx (or /tmp/kdx-<uid> without a runtime directory), created with mode 0700.
// "" when it exists but is not a directory of this user closed to others, or cannot be made; the
// link then stays off rather than talk through a place others can reach. Ends with "/".
std::string GetPeerDirectoryPath();

// Binds this program's endpoint in the peer directory; each message that arrives from a program of
// the same user is posted to Receiver. Only ids 0x30D6 and 0x30D7 are accepted. A second call moves
// the link to the new receiver.
bool StartPeerLink(HWindow Receiver);
void StopPeerLink();
bool IsPeerLinkRunning();
// Sends to every other endpoint of the directory; answers how many took it. Endpoints whose
// program has gone are removed.
int BroadcastPeerMessage(std::uint32_t Id, WParam W, LParam L);
// Sends to one endpoint (a socket path); for test peers and for a reply to one program.
bool SendPeerMessage(const std::string& Endpoint, std::uint32_t Id, WParam W, LParam L);
// The endpoint path of this program (empty while the link is off).
std::string GetPeerEndpointPath();

// One message as it travels, and its parse: a single bounded line; anything else is refused.
std::string EncodePeerMessage(std::uint32_t Id, WParam W, LParam L);
bool DecodePeerMessage(const char* Data, std::size_t Size, std::uint32_t& Id, WParam& W, LParam& L);

// Reads at most MaxLines lines, each cut to MaxLength characters (longer lines are skipped to their
// end), from a regular file of this user opened without following a link. False when it cannot.
bool ReadPrivateTextLines(
    const std::string& Path, int MaxLines, std::size_t MaxLength, std::vector<std::string>& Lines);
// Replaces Path by the lines (CR LF ends) through a new file of mode 0600 renamed over it.
bool WritePrivateTextLines(const std::string& Path, const std::vector<std::string>& Lines);
