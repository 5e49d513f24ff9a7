// The command bus: sending, posting and draining, aliases, named commands
// and broadcasts.
#include <cstdint>
#include <vector>

#include "tests/kernel/kernel_test_helpers.h"

namespace {

class BusTest : public KernelBusFixture {};

// RecordAgent is a free function without an object to keep its records in, so they go into this
// shared list. Tests that use it clear it first, since entries outlive a test.
std::vector<SeenCommand> g_agentSeen;
Word RecordAgent(Word target, Word cmd, Word p1, Word p2, Word p3) {
  g_agentSeen.push_back({target, cmd, p1, p2, p3});
  // A fixed answer that lets a test recognise a word coming back from an agent.
  return 7;
}

TEST_F(BusTest, The2001stPostShowsTheOverflowAndTheTickDelivers2000InOrder) {
  RecordingObject* object = PlaceObject(4);
  for (Word i = 0; i < POST_QUEUE_SIZE; ++i) ASSERT_EQ(PostCommand(0, 4, 500, i, 0, 0), 1);
  EXPECT_TRUE(PanicTexts().empty());

  // The queue is full, so this post answers 0 instead of 1. Its 9999 must neither be delivered nor
  // push out an earlier entry, which the loop over p1 below confirms: entry 0 holds 0 and entry
  // 1999 holds 1999.
  EXPECT_EQ(PostCommand(0, 4, 500, 9999, 0, 0), 0);
  EXPECT_EQ(PanicTexts(), std::vector<std::string>{"System Command stack overflow"});

  kernel().Tick();
  ASSERT_EQ(object->seen.size(), static_cast<std::size_t>(POST_QUEUE_SIZE));
  for (Word i = 0; i < POST_QUEUE_SIZE; ++i) EXPECT_EQ(object->seen[i].p1, i);
  EXPECT_EQ(kernel().queueCount, 0u);
}

TEST_F(BusTest, ACommandPostedWhileDrainingIsDeliveredInTheSameTick) {
  RecordingObject* object = PlaceObject(2);
  object->reply = [](const SeenCommand& c) {
    // Only 500 posts a follow-up. If 501 did so too, each delivery would add another command and
    // the drain would find no end.
    if (c.cmd == 500) PostCommand(2, 2, 501, 0, 0, 0);
    return RC_DONE;
  };
  PostCommand(0, 2, 500, 0, 0, 0);
  kernel().Tick();
  ASSERT_EQ(object->seen.size(), 2u);
  EXPECT_EQ(object->seen[1].cmd, 501);
}

TEST_F(BusTest, TheQueueRingWrapsAroundAndKeepsTheOrder) {
  RecordingObject* object = PlaceObject(0);
  for (int round = 0; round < 3; ++round) {
    // Each round of 1500 fits into the 2000 places, so no post is refused, but the rounds together
    // pass the end of the ring: the second would fill places 1500 to 1999 and go on from 0 to 999.
    for (Word i = 0; i < 1500; ++i) ASSERT_EQ(PostCommand(0, 0, 500, i, 0, 0), 1);
    DrainQueue();
  }
  ASSERT_EQ(object->seen.size(), 4500u);
  // Index 4499 is the last command of the third round, whose p1 runs from 0 to 1499.
  EXPECT_EQ(object->seen[4499].p1, 1499);
  CommandRec rec;
  // Taking from an empty queue answers 0, so rec is not looked at.
  EXPECT_EQ(PopCommand(&rec), 0);
}

TEST_F(BusTest, PostMapsTheAliasesToTheHandlersAndAgents) {
  RecordingHandler* recorders[HANDLER_SLOTS];
  for (int slot = 0; slot < HANDLER_SLOTS; ++slot) recorders[slot] = RecordHandler(slot);
  g_agentSeen.clear();
  for (int a = 0; a < AGENT_SLOTS; ++a) kernel().agentProc[a] = RecordAgent;

  // The alias is sent along as p1, so each record tells which alias it was posted to even though
  // its target has been replaced.
  for (Word alias = -1; alias >= -8; --alias) PostCommand(0, alias, 600, alias, 0, 0);
  for (Word alias = -100; alias >= -102; --alias) PostCommand(0, alias, 600, alias, 0, 0);
  DrainQueue();

  // -1..-8: H_CMO, H_GMO, H_HMO, H_KMO, H_NMO, H_TMO, H_EMO, H_RMO.
  const Word expectedIds[] = {H_CMO(), H_GMO(), H_HMO(), H_KMO(),
                              H_NMO(), H_TMO(), H_EMO(), H_RMO()};
  for (int slot = 0; slot < HANDLER_SLOTS; ++slot) {
    // Exactly one entry in each slot rules out two aliases leading to the same handler. Slot 2,
    // for example, must hold the command posted to -3, with H_HMO() as its target.
    ASSERT_EQ(recorders[slot]->seen.size(), 1u) << slot;
    EXPECT_EQ(recorders[slot]->seen[0], (SeenCommand{expectedIds[slot], 600, -1 - slot, 0, 0}));
  }
  ASSERT_EQ(g_agentSeen.size(), 3u);
  for (int a = 0; a < AGENT_SLOTS; ++a) {
    // The queue keeps its order, so entry 0 comes from -100 and agent 0, entry 2 from -102 and
    // agent 2.
    EXPECT_EQ(g_agentSeen[a], (SeenCommand{AgentId(a), 600, -100 - a, 0, 0}));
  }
}

TEST_F(BusTest, SendDoesNotMapAliases) {
  RecordingHandler* cmo = RecordHandler(SLOT_CMO);
  // Aliases are resolved by PostCommand only. A direct send takes -1 as an ordinary id, which
  // belongs to nobody, although a handler sits in the slot that a post to -1 would reach.
  EXPECT_EQ(SendCommand(0, -1, 600, 0, 0, 0), ID_NONE);
  EXPECT_EQ(SendCommand(0, -100, 600, 0, 0, 0), ID_NONE);
  EXPECT_TRUE(cmo->seen.empty());
}

TEST_F(BusTest, IdsOutsideObjectsHandlersAndAgentsAnswerNone) {
  const Word m = kernel().maxObjects;
  // The handlers answer 5, so an id that reaches one is told apart from an id that answers
  // ID_NONE.
  for (int slot = 0; slot < HANDLER_SLOTS; ++slot) RecordHandler(slot, 5);
  for (Word id = m - 1000; id <= m; ++id) {
    // The eight handler ids are m - 999 to m - 992. The loop starts one below them and runs up to
    // m, so both edges of the block are tested.
    const bool handler = id >= m - 999 && id <= m - 992;
    // Unloaded agents answer ID_NONE like every other id of the range.
    EXPECT_EQ(SendCommand(0, id, 600, 0, 0, 0), handler ? 5 : ID_NONE) << id;
  }
  EXPECT_EQ(SendCommand(0, m + 1, 600, 0, 0, 0), ID_NONE);
  EXPECT_EQ(SendCommand(0, 3, 600, 0, 0, 0), ID_NONE);  // empty slot
}

TEST_F(BusTest, TargetWordsAtTheEndsOfTheirRangeAnswerNoneWithoutOverflow) {
  // An agent may pass any word as the target; the id tests must not overflow.
  for (int slot = 0; slot < HANDLER_SLOTS; ++slot) RecordHandler(slot, 5);
  // Subtracting a positive offset from INTPTR_MIN, or adding one to INTPTR_MAX, overflows, which
  // is undefined for signed words. The values -999 and -1000 are the offsets around the first
  // handler id without maxObjects added.
  const Word extremes[] = {INTPTR_MIN, INTPTR_MIN + 1, INTPTR_MAX, INTPTR_MAX - 1,
                           Word{INT32_MIN}, Word{INT32_MAX}, -999, -1000};
  for (const Word target : extremes) {
    EXPECT_EQ(SendCommand(0, target, 600, 0, 0, 0), ID_NONE) << target;
  }
}

TEST_F(BusTest, SendRemembersTheSenderAndAnswersTheReceiversWord) {
  RecordingObject* object = PlaceObject(1);
  object->reply = [](const SeenCommand&) { return Word{0x1234}; };
  EXPECT_EQ(SendCommand(77, 1, 600, 1, 2, 3), 0x1234);
  // The sender is not among the words a receiver is handed; it is read from lastSender. No object
  // has to exist under 77 for the send to work.
  EXPECT_EQ(kernel().lastSender, 77);
  EXPECT_EQ(object->seen[0], (SeenCommand{1, 600, 1, 2, 3}));
}

TEST_F(BusTest, ALoadedAgentReceivesItsCommandsAndAnUnloadedOneAnswersNone) {
  g_agentSeen.clear();
  kernel().agentProc[1] = RecordAgent;
  // agentProc counts from 0 and the H_AG names from 1, so entry 1 answers to H_AG2().
  EXPECT_EQ(SendCommand(0, H_AG2(), 600, 0, 0, 0), 7);
  EXPECT_EQ(SendCommand(0, H_AG1(), 600, 0, 0, 0), ID_NONE);
  ASSERT_EQ(g_agentSeen.size(), 1u);
  EXPECT_EQ(g_agentSeen[0].target, H_AG2());
}

TEST_F(BusTest, NamedCommandsReachObjectsAgentsAndTheCommandHandlerByName) {
  RecordingObject* field = PlaceObject(6, "Feld");
  RecordingHandler* cmo = RecordHandler(SLOT_CMO, 42);
  g_agentSeen.clear();
  kernel().agentProc[0] = RecordAgent;
  // An agent is looked up by the name stored in its slot, so the slot needs a name as well as a
  // procedure.
  std::strcpy(kernel().agentNames[0], "Agent");

  EXPECT_EQ(SendNamedCommand(0, "Feld", 600, 1, 0, 0), RC_DONE);
  EXPECT_EQ(field->seen.size(), 1u);
  EXPECT_EQ(SendNamedCommand(0, "Agent", 600, 0, 0, 0), 7);
  EXPECT_EQ(SendNamedCommand(0, "CMO", 600, 0, 0, 0), 42);
  EXPECT_EQ(cmo->seen.size(), 1u);
  // Names are compared with case: "CMO" reaches the handler, while "cmo" is as unknown as
  // "Niemand" and answers -1.
  EXPECT_EQ(SendNamedCommand(0, "cmo", 600, 0, 0, 0), -1);
  EXPECT_EQ(SendNamedCommand(0, "Niemand", 600, 0, 0, 0), -1);

  EXPECT_EQ(PostNamedCommand(0, "Feld", 601, 0, 0, 0), 1);
  EXPECT_EQ(PostNamedCommand(0, "Niemand", 601, 0, 0, 0), -1);
  // The post to an unknown name has queued nothing.
  EXPECT_EQ(kernel().queueCount, 1u);
}

TEST_F(BusTest, AnObjectNamedCmoWinsOverTheCommandHandler) {
  RecordingObject* object = PlaceObject(0, "CMO");
  RecordingHandler* cmo = RecordHandler(SLOT_CMO);
  // Objects are searched before the built-in name, so a form can take "CMO" for itself and the
  // handler no longer hears named commands.
  SendNamedCommand(0, "CMO", 600, 0, 0, 0);
  EXPECT_EQ(object->seen.size(), 1u);
  EXPECT_TRUE(cmo->seen.empty());
}

TEST_F(BusTest, BroadcastReachesTheAgentsFirstThenEveryObjectUpToTheHighestId) {
  std::vector<Word> order;
  g_agentSeen.clear();
  kernel().agentProc[2] = RecordAgent;
  RecordingObject* first = PlaceObject(0);
  RecordingObject* second = PlaceObject(3);
  // The first object makes another with a higher id while being served.
  first->reply = [&](const SeenCommand&) {
    order.push_back(0);
    // Object 9 is made only once, and only after the broadcast has begun. It is still served, so
    // the highest id has to be read again as the broadcast goes on, not once at its start.
    if (kernel().Object(9) == nullptr) {
      RecordingObject* late = PlaceObject(9);
      late->reply = [&](const SeenCommand&) { order.push_back(9); return RC_DONE; };
    }
    return RC_DONE;
  };
  second->reply = [&](const SeenCommand&) {
    order.push_back(3);
    EXPECT_EQ(g_agentSeen.size(), 1u);  // the agent came first
    return RC_DONE;
  };
  BroadcastCommand(5, 700, 1, 2, 3);
  // Ids run upwards and the empty ones between 0, 3 and 9 are passed over.
  EXPECT_EQ(order, (std::vector<Word>{0, 3, 9}));
  ASSERT_EQ(g_agentSeen.size(), 1u);
  EXPECT_EQ(g_agentSeen[0].cmd, 700);
}

TEST_F(BusTest, WithoutAKernelTheBusAnswersNobody) {
  RestartKernel("");
  // Only the global pointer is taken away while the kernel itself lives on. It is put back at the
  // end because the fixture still works with that kernel.
  QKernelC* saved = g_kernel;
  g_kernel = nullptr;
  EXPECT_EQ(SendCommand(0, 0, 1, 0, 0, 0), ID_NONE);
  EXPECT_EQ(PostCommand(0, 0, 1, 0, 0, 0), 0);
  // The three calls report failure differently: ID_NONE from a send, 0 from a post, -1 from a send
  // by name.
  EXPECT_EQ(SendNamedCommand(0, "x", 1, 0, 0, 0), -1);
  g_kernel = saved;
}

}  // namespace
