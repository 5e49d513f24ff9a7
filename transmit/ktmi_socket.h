#pragma once
// The workers' TCP functions on the shared block's socket: non-blocking
// sockets whose every wait also watches the block's cancel signal, so that
// the sender's Poll ends a worker at once by cancelling.
#include <cstddef>
#include <cstdint>

#include <netinet/in.h>

#include "foundation/memblock.h"
#include "transmit/ktmi_block.h"

// The host read as a dotted IPv4 address, else the first IPv4 address the
// name resolves to: true and *address (network order). A name look-up
// cannot be cancelled; it ends when the resolver gives up.
bool KtmiResolveHost(const char* host, in_addr* address);

// A non-blocking TCP socket kept in block.socket: true, or false when none
// can be made.
bool KtmiOpenSocket(KtmiSharedBlock& block);
// Closes the block's socket, if any, and marks it invalid.
void KtmiCloseSocket(KtmiSharedBlock& block);

// Connects the block's socket to address:port (port's low 16 bits); false
// on a refusal, an error or a cancel.
bool KtmiConnect(KtmiSharedBlock& block, in_addr address, std::int32_t port);

// Sends all count bytes (as one request; the kernel may take them in
// parts): false on an error or a cancel.
bool KtmiSendAll(KtmiSharedBlock& block, const void* bytes, std::size_t count);

// Waits for bytes and receives at most capacity of them: the count, 0 when
// the peer closed the connection, -1 on an error or a cancel.
long KtmiReceiveSome(KtmiSharedBlock& block, void* destination, std::size_t capacity);

// Receives exactly n bytes through the receive buffer, in pieces of up to
// KTMI_RECEIVE_SIZE, into a new block of n bytes (the caller frees it); the
// countdown is set to 60 after each piece. None (0) for a receive error, a
// closed connection, more bytes than expected (also bytes already waiting
// behind the last expected one), or no memory.
MemBlock FillReciever(KtmiSharedBlock& block, std::uint32_t n);

// Sends count bytes in pieces of at most KTMI_SEND_PIECE, the countdown set
// to 60 before each piece, moving on by what each send took: 1, or 0 on a
// send error or a cancel. Nothing to send: 1 at once.
int SendCarrierChunks(KtmiSharedBlock& block, const unsigned char* bytes, std::size_t count);
