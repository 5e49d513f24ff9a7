// The first-free-slot rule of the object factory, inside and outside a run of
// creations (where the factory starts at its lowest-free hint).
#include <functional>
#include <optional>

#include "kernel/object_factory.h"
#include "tests/kernel/kernel_test_helpers.h"

namespace {

class ObjectSlotTest : public KernelBusFixture {
 protected:
  ObjectSlotTest() {
    RegisterObjectKind(TEXT, [] { return static_cast<FormObjectC*>(new RecordingObject); });
  }
  ~ObjectSlotTest() override { RegisterObjectKind(TEXT, nullptr); }

  void CreateTen() {
    for (Word id = 0; id < 10; ++id) ASSERT_EQ(CreateObject(TEXT, 0), id);
  }
  // Empties a slot behind the factory's back, as code that owns the table may.
  void DeleteDirectly(Word id) {
    delete kernel().objects[id];
    kernel().objects[id] = nullptr;
  }
};

// Each way of emptying slot 3 of 10, inside and outside a run.
struct EmptyingCase {
  const char* what;
  bool inRun;
  bool released;  // through ReleaseObjectSlot, else deleted directly
};

TEST_F(ObjectSlotTest, AfterDeletingObject3Of10TheNextObjectGetsId3) {
  const EmptyingCase cases[] = {
      {"deleted directly outside a run", false, false},
      {"released outside a run", false, true},
      {"released inside a run", true, true},
  };
  for (const EmptyingCase& c : cases) {
    SCOPED_TRACE(c.what);
    RestartKernel("");
    std::optional<ObjectCreationRun> run;
    if (c.inRun) run.emplace();
    CreateTen();
    if (c.released) {
      ReleaseObjectSlot(3);
    } else {
      DeleteDirectly(3);
    }
    EXPECT_EQ(kernel().Object(3), nullptr);
    EXPECT_EQ(CreateObject(TEXT, 0), 3);
    EXPECT_EQ(CreateObject(TEXT, 0), 10);
    EXPECT_EQ(kernel().highestId, 10);
  }
}

TEST_F(ObjectSlotTest, ARunStartsAtTheLowestFreeSlotWhateverHappenedBeforeIt) {
  {
    ObjectCreationRun run;
    CreateTen();
  }
  DeleteDirectly(5);
  DeleteDirectly(2);
  ObjectCreationRun run;
  EXPECT_EQ(CreateObject(TEXT, 0), 2);
  EXPECT_EQ(CreateObject(TEXT, 0), 5);
  EXPECT_EQ(CreateObject(TEXT, 0), 10);
}

TEST_F(ObjectSlotTest, AClearInsideARunSendsTheHintBackToId0) {
  ObjectCreationRun run;
  CreateTen();
  for (Word id = 0; id < 10; ++id) DeleteDirectly(id);  // a full clear, as the form reset does
  kernel().highestId = 0;
  EXPECT_EQ(CreateObject(TEXT, 0), 0);
  EXPECT_EQ(CreateObject(TEXT, 0), 1);
}

// A kind whose Init makes another object first (nested creation) or
// releases a lower slot, both during a run.
class NestingObject : public RecordingObject {
 public:
  void Init(Word id, const InputRecord&) override {
    if (action) action(id);
  }
  static inline std::function<void(Word)> action;
};

TEST_F(ObjectSlotTest, ObjectsMadeOrReleasedInsideAnInitKeepTheFirstFreeSlotRule) {
  RegisterObjectKind(LINE, [] { return static_cast<FormObjectC*>(new NestingObject); });
  ObjectCreationRun run;
  CreateTen();
  Word inner = -1;
  NestingObject::action = [&inner](Word) { inner = CreateObject(TEXT, 0); };
  EXPECT_EQ(CreateObject(LINE, 0), 10);
  EXPECT_EQ(inner, 11);
  NestingObject::action = [](Word) { ReleaseObjectSlot(4); };
  EXPECT_EQ(CreateObject(LINE, 0), 12);
  NestingObject::action = nullptr;
  EXPECT_EQ(CreateObject(TEXT, 0), 4);
  EXPECT_EQ(CreateObject(TEXT, 0), 13);
  RegisterObjectKind(LINE, nullptr);
}

TEST_F(ObjectSlotTest, ReleasingAnEmptySlotOrAnIdOutsideTheTableDoesNothing) {
  CreateTen();
  ReleaseObjectSlot(-1);
  ReleaseObjectSlot(kernel().GetMaxObjects() + 1);
  ReleaseObjectSlot(50);
  for (Word id = 0; id < 10; ++id) EXPECT_NE(kernel().Object(id), nullptr) << id;
  EXPECT_EQ(CreateObject(TEXT, 0), 10);
}

}  // namespace
