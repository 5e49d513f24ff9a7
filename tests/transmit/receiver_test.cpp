// The local receiving server a user starts to try out sending
// (quoll_receiver): it listens on the port it is given, answers each send
// with the next transaction number and prints the form's data fields.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "tests/support/spawn_vectors.h"
#include "tests/transmit/message_builder_fixture.h"
#include "tests/transmit/wire_support.h"
#include "transmit/ktmi_block.h"
#include "transmit/ktmi_workers.h"
#include "transmit/sha1.h"

namespace {

// The receiver running with its standard output on a pipe; ended by SIGTERM.
class Receiver {
 public:
  // If the pipe cannot be made, the constructor returns with started_ still false. The tests
  // therefore have to check Started() before anything else.
  explicit Receiver(std::uint16_t port) {
    int fds[2];
    if (pipe(fds) != 0) return;
    out_ = fds[0];
    const SpawnVectors vectors(QUOLL_RECEIVER, {"--port", std::to_string(port)});
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child the write end becomes standard output, and the read end, which it has no use
    // for, is closed.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    started_ = posix_spawn(&pid_, QUOLL_RECEIVER, &actions, nullptr, vectors.Argv(), vectors.Envp()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its own write end. While it stayed open, read() would not report the
    // end of the output after the receiver has gone.
    close(fds[1]);
  }
  ~Receiver() {
    // Stop() clears started_, so a receiver a test has already stopped is not signalled or waited
    // for a second time.
    if (started_) Stop();
    if (out_ >= 0) close(out_);
  }
  bool Started() const { return started_; }
  // Reads its output until it holds text (at most five seconds).
  bool WaitFor(const std::string& text) {
    // One deadline covers the whole wait. Each poll() gets just the time that is left, so output
    // that trickles in cannot stretch the five seconds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (output_.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      pollfd p{out_, POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      char buffer[512];
      const ssize_t n = read(out_, buffer, sizeof buffer);
      if (n <= 0) return false;
      // Output is collected and searched as a whole, so a text split over two reads is found, and
      // so is one that arrived during an earlier wait.
      output_.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }
  // SIGTERM; the exit status.
  int Stop() {
    // Call this for a started receiver alone: with pid_ at -1, kill() would address every process
    // the user may signal. The value returned is the raw wait status, to be taken apart with
    // WIFEXITED and WEXITSTATUS.
    started_ = false;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    return status;
  }
  const std::string& Output() const { return output_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  bool started_ = false;
  std::string output_;
};

class ReceiverTest : public MessageBuilderTest {};

TEST_F(ReceiverTest, AnswersEachSendWithTheNextNumberAndPrintsTheFormsData) {
  AddObject(FIELD, "NAME", "Mustermann");
  AddObject(FIELD, "ORT", "Köln");
  const MemBlock container = Builder().BuildContainer();
  ASSERT_NE(container, 0u);
  Sha1C sha;
  // The digest of the container is needed as text before the carrier is built, because the carrier
  // is given it along with the container.
  sha.HashBlock(container, 0);
  char text[SHA1_TEXT_SIZE];
  sha.GetDigestText(text, sizeof text, 0);
  const MemBlock frozen = Builder().BuildCarrier(container, "Container eject To Transponder", text, {});
  ASSERT_NE(frozen, 0u);
  // The carrier is copied out of its block so that the same bytes can be sent twice.
  const std::string carrier = BlockBytes(frozen);
  MemBlockFree(frozen);

  const auto port = static_cast<std::uint16_t>(ClosedPort());  // free a moment ago
  Receiver receiver(port);
  ASSERT_TRUE(receiver.Started());
  // The test takes this text as the sign that the receiver is ready. Sending earlier could meet a
  // port nobody listens on yet.
  ASSERT_TRUE(receiver.WaitFor("Ctrl+C")) << receiver.Output();
  // The same carrier goes out twice, so the second number 2 shows that sends are counted and not
  // different forms.
  for (std::uint32_t expected : {1u, 2u}) {
    SCOPED_TRACE(expected);
    KtmiSharedBlock block;
    KtmiCopyName(block.host, sizeof block.host, "127.0.0.1");
    block.port = port;
    KtmiCopyName(block.process, sizeof block.process, "musterantrag");
    block.carrier.assign(carrier.begin(), carrier.end());
    // Called directly and not on a thread of its own, so the send is over when it returns and the
    // block can be read at once.
    KtmiTpipEjectorThread(block);
    ASSERT_EQ(block.state.load(), KTMI_STATUS_FINISHEDOK);
    EXPECT_EQ(block.par, expected);
    EXPECT_EQ(block.ktsuid, 0u);
    EXPECT_NE(block.ts, 0u);  // the present time, not a fixed one
    EXPECT_STREQ(block.commitText, "Ihr Formular ist eingegangen.");
    EXPECT_TRUE(receiver.WaitFor("answered with transaction number " + std::to_string(expected)))
        << receiver.Output();
  }
  const std::string& output = receiver.Output();
  EXPECT_NE(output.find("send for process 'musterantrag'"), std::string::npos) << output;
  EXPECT_NE(output.find("NAME = Mustermann"), std::string::npos) << output;
  EXPECT_NE(output.find("ORT = K\xC3\xB6ln"), std::string::npos) << "printed as UTF-8: " << output;
  EXPECT_EQ(output.find("fault:"), std::string::npos) << output;
  const int status = receiver.Stop();
  // A normal exit with 0 means that the receiver handles SIGTERM. The signal's default action
  // would end it without an exit status, and WIFEXITED would be false.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(ReceiverCommandLine, RefusesBadArguments) {
  // The cases are a port of 0, one above the 16-bit limit of 65535, an unknown option and a key
  // path that is not there.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--port", "0"}, {"--port", "70000"}, {"--bogus"}, {"--key", "/kein/schluessel"}}) {
    SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
    const SpawnVectors vectors(QUOLL_RECEIVER, args);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, QUOLL_RECEIVER, nullptr, nullptr, vectors.Argv(), vectors.Envp()), 0);
    int status = 0;
    // This waits without a time limit. It relies on the receiver ending at bad arguments instead
    // of starting to listen.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  }
}

}  // namespace
