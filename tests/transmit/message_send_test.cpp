// A built carrier on the wire: sent by the record protocol and by HTTP to
// the test receiving server, which checks the carrier's keys and melts the
// container inside it, decrypting it with the receiver's private key.
#include <gtest/gtest.h>

#include <string>

#include "foundation/log.h"
#include "tests/support/test_server/test_server.h"
#include "tests/transmit/message_builder_fixture.h"
#include "tests/transmit/rsa_test_keys.h"
#include "transmit/ktmi_block.h"
#include "transmit/ktmi_workers.h"
#include "transmit/sha1.h"

namespace {

// Builds a carrier, hands its bytes to an ejector in a KtmiSharedBlock and compares what the
// receiving server found with what was built. Both sides use this one key, which is made once:
// Build encrypts with its public half, and Script gives the server the private half. The ejectors
// are called directly on the test's thread, so the block's state can be read when they return,
// while the server's findings have to be waited for.
const TestKey& ReceiverKey() {
  static const TestKey key = MakeKey(1024, false);
  return key;
}

// Build returns its results through pointers because gtest's ASSERT macros leave the function with
// a plain return and so need a void one.
class MessageSendTest : public MessageBuilderTest {
 protected:
  // Container, encryption when asked, carrier: the carrier's bytes and the
  // plain container's.
  void Build(bool encrypt, std::string* carrier, std::string* plain) {
    AddObject(FIELD, "Name", "Erika Mustermann");
    // The long text makes the container span many cipher blocks: 3000 bytes alone need 24 blocks
    // of 128. The dotted name adds a nested data key.
    AddObject(MLFIELD, "Antrag.Text", std::string(3000, 'x').c_str());
    MemBlock container = Builder().BuildContainer();
    ASSERT_NE(container, 0u);
    *plain = BlockBytes(container);
    // Hashed before encryption, from the copy in plain, because EncryptContainer takes the block
    // over. The carrier names this digest in both the plain and the encrypted case.
    Sha1C sha;
    sha.HashBytes(plain->data(), plain->size());
    char text[SHA1_TEXT_SIZE];
    sha.GetDigestText(text, sizeof text, 0);
    SendEncryptionFacts facts;
    if (encrypt) {
      Workflow().encryptioncert = KeyContainer(ReceiverKey(), false, nullptr, "99");
      // The variable now holds the cipher block, and facts is filled in. Without encryption facts
      // stays as constructed, which makes BuildCarrier write the plain set of keys.
      container = Builder().EncryptContainer(container, facts);
      ASSERT_NE(container, 0u);
    }
    const MemBlock frozen = Builder().BuildCarrier(container, "Container eject To Transponder", text, facts);
    ASSERT_NE(frozen, 0u);
    *carrier = BlockBytes(frozen);
    MemBlockFree(frozen);
  }
  ServerScript Script() {
    ServerScript script;
    script.checkCarrierContents = true;
    const MemBlock key = KeyContainer(ReceiverKey(), true);
    script.privateKey = BlockBytes(key);
    MemBlockFree(key);
    return script;
  }
};

TEST_F(MessageSendTest, ServerMeltsThePlainAndTheEncryptedContainer) {
  struct Case {
    const char* what;
    bool encrypt;
    WireProtocol protocol;
  };
  for (const Case& c : {Case{"plain, record protocol", false, WireProtocol::Tpip},
                        Case{"encrypted, record protocol", true, WireProtocol::Tpip},
                        Case{"encrypted, HTTP", true, WireProtocol::Http}}) {
    SCOPED_TRACE(c.what);
    // Build adds its two form objects on every call, so each round needs an empty kernel, ids from
    // 0 and a new builder; otherwise the objects of earlier rounds would be in the container as
    // well.
    RestartKernel("");
    kernel().highestId = -1;
    builder_.reset();
    std::string carrier, plain;
    Build(c.encrypt, &carrier, &plain);
    TestReceivingServer server(c.protocol, Script());
    KtmiSharedBlock block;
    KtmiCopyName(block.host, sizeof block.host, "127.0.0.1");
    // The port is asked from the running server, so the server has to be constructed before the
    // block is filled.
    block.port = server.Port();
    KtmiCopyName(block.process, sizeof block.process, "antrag");
    block.carrier.assign(carrier.begin(), carrier.end());
    StrixLoggerC::Instance().Clear();
    if (c.protocol == WireProtocol::Tpip) {
      KtmiTpipEjectorThread(block);
    } else {
      KtmiHttpPostEjectorThread(block);
    }
    EXPECT_EQ(block.state.load(), KTMI_STATUS_FINISHEDOK);
    const std::vector<ServerExchange> exchanges = server.WaitForExchanges(1);
    ASSERT_EQ(exchanges.size(), 1u);
    const ServerExchange& exchange = exchanges[0];
    EXPECT_TRUE(exchange.problems.empty()) << ::testing::PrintToString(exchange.problems);
    EXPECT_EQ(exchange.carrierKeys, ExpectedCarrierKeys(c.encrypt));
    EXPECT_TRUE(exchange.containerMelted);
    EXPECT_EQ(exchange.containerType, "CONTAINER");
    // Compared in full, length included: after decryption nothing of the last cipher block's
    // filling may be left.
    EXPECT_EQ(exchange.container, plain);
  }
}

TEST_F(MessageSendTest, ServerNamesAContainerThatDoesNotFit) {
  std::string carrier, plain;
  Build(true, &carrier, &plain);
  ServerScript script = Script();
  // Only the server's copy of the script changes; the carrier is still correctly encrypted. The
  // content check stays on, so the server has to report the container it cannot open.
  script.privateKey.clear();  // cannot decrypt
  TestReceivingServer server(WireProtocol::Tpip, script);
  KtmiSharedBlock block;
  KtmiCopyName(block.host, sizeof block.host, "127.0.0.1");
  block.port = server.Port();
  KtmiCopyName(block.process, sizeof block.process, "antrag");
  block.carrier.assign(carrier.begin(), carrier.end());
  KtmiTpipEjectorThread(block);
  const std::vector<ServerExchange> exchanges = server.WaitForExchanges(1);
  ASSERT_EQ(exchanges.size(), 1u);
  // The failure must be named among the carrier's problems as well as in the exchange's general
  // list.
  EXPECT_FALSE(exchanges[0].carrierProblems.empty());
  EXPECT_FALSE(exchanges[0].problems.empty());
  EXPECT_FALSE(exchanges[0].containerMelted);
}

}  // namespace
