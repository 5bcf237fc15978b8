// Registration refuses a name given twice: on one type, or over a name its base type already has,
// and a type name taken by two classes.
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/probes.h"

namespace wl::test {
namespace {

// One faulty registration: a label that becomes the test's name, the calls that make it, and the
// message the process must print as it aborts.
struct Repeat {
  const char* what;
  std::function<void(TypeBuilder<Probe>&)> registers;
  const char* mustSay;  // a regular expression over the message
};

class RepeatedNameTest : public ::testing::TestWithParam<Repeat> {};

// A type registered at run time over Probe, as a derived component's registration would be.
TEST_P(RepeatedNameTest, AbortsNamingTheTypeAndTheName) {
  // In this style the child process starts the test binary afresh instead of only forking, which
  // keeps the death test dependable when other threads are running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The callback names Probe as the base type, so Probe's own fields and operations count as names
  // already taken.
  TypeInfo scratch(
      "Scratch", []() -> const TypeInfo* { return &TypeOf<Probe>(); }, nullptr);
  TypeBuilder<Probe> r(scratch.name(), scratch.fields_, &scratch.methods_, scratch.base());
  // The registration runs in a child process, so the abort ends only that child and the other
  // cases still run.
  EXPECT_DEATH(GetParam().registers(r), GetParam().mustSay);
}

INSTANTIATE_TEST_SUITE_P(Cases, RepeatedNameTest,
                         ::testing::Values(Repeat{"FieldTwice",
                                                  [](TypeBuilder<Probe>& r) {
                                                    // The two registrations differ in kind and in the
                                                    // member they point to; the shared name alone is
                                                    // enough to abort.
                                                    r.Field("count", &Probe::value);
                                                    r.RuntimeField("count", &Probe::updates);
                                                  },
                                                  "Scratch: field 'count' registered twice"},
                                           Repeat{"FieldOverABaseField",
                                                  [](TypeBuilder<Probe>& r) { r.Field("label", &Probe::label); },
                                                  "Scratch: field 'label' already registered on a base type"},
                                           Repeat{"PartFieldOverAFieldOfItsOwner",
                                                  [](TypeBuilder<Probe>& r) {
                                                    // A field reached through an accessor shares one set
                                                    // of names with the fields registered by member
                                                    // pointer.
                                                    r.Field("count", &Probe::value);
                                                    r.FieldIn("count", [](Probe& p) -> int& { return p.updates; });
                                                  },
                                                  "Scratch: field 'count' registered twice"},
                                           Repeat{"OperationTwice",
                                                  [](TypeBuilder<Probe>& r) {
                                                    // Bump and Add take different parameters, yet there
                                                    // is no overloading by signature: an operation's
                                                    // name must be unique.
                                                    r.Method("Poke", &Probe::Bump);
                                                    r.Method("Poke", &Probe::Add);
                                                  },
                                                  "Scratch: operation 'Poke' registered twice"},
                                           Repeat{"OperationOverABaseOperation",
                                                  [](TypeBuilder<Probe>& r) { r.Method("Bump", &Probe::Bump); },
                                                  "Scratch: operation 'Bump' already registered on a base type"}),
                         [](const ::testing::TestParamInfo<Repeat>& i) { return i.param.what; });

TEST(RegistrationDeathTest, ATypeNameTakenByASecondClassAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The second type has another base but the same name, and the name alone decides, since scene
  // files pick a component by its type name.
  TypeInfo twin(
      "Probe", []() -> const TypeInfo* { return &TypeOf<Behaviour>(); }, nullptr);
  EXPECT_DEATH(TypeRegistry::Add(twin), "Probe: type 'Probe' registered by two classes");
}

TEST(Registration, NewNamesAreAddedWithTheirKind) {
  TypeInfo scratch(
      "Scratch", []() -> const TypeInfo* { return &TypeOf<Probe>(); }, nullptr);
  // The builder is handed scratch's own lists, so what it registers can be looked up through
  // scratch afterwards.
  TypeBuilder<Probe> r(scratch.name(), scratch.fields_, &scratch.methods_, scratch.base());
  r.Field("count", &Probe::value).RuntimeField("frames", &Probe::updates).Method("Poke", &Probe::Bump);
  ASSERT_EQ(scratch.ownFields().size(), 2u);
  EXPECT_FALSE(scratch.FindField("count")->runtime);
  EXPECT_TRUE(scratch.FindField("frames")->runtime);
  // label is not among the two own fields; the lookup goes on to the base and returns the very
  // FieldInfo that Probe holds, not a copy.
  EXPECT_EQ(scratch.FindField("label"), TypeOf<Probe>().FindField("label"));
  EXPECT_NE(scratch.FindMethod("Poke"), nullptr);
}

// A field published from a part reads and writes the part's storage, with its kind and loading rule.
TEST(Registration, AFieldOfAPartReachesThePartsStorage) {
  struct Part {
    int frames = 0;
    std::vector<Ref<GameObject>> slots;
  };
  // Static storage also lets the accessors below name the part without capturing it. They ignore
  // the Probe they are given and return a reference into this object.
  static Part part;  // stands in for a sub-object the owner hands out
  TypeInfo scratch(
      "Scratch", []() -> const TypeInfo* { return &TypeOf<Probe>(); }, nullptr);
  TypeBuilder<Probe> r(scratch.name(), scratch.fields_, &scratch.methods_, scratch.base());
  r.RuntimeFieldIn("frames", [](Probe&) -> int& { return part.frames; });
  r.FieldIn("slots", [](Probe&) -> std::vector<Ref<GameObject>>& { return part.slots; });
  Probe owner;
  const FieldInfo* frames = scratch.FindField("frames");
  const FieldInfo* slots = scratch.FindField("slots");
  ASSERT_TRUE(frames && slots);
  EXPECT_TRUE(frames->runtime);
  EXPECT_FALSE(slots->runtime);
  // The kind follows from what the accessor returns: int& gives Int, and a vector of references
  // gives Array.
  EXPECT_EQ(frames->type->kind, FieldKind::Int);
  EXPECT_EQ(slots->type->kind, FieldKind::Array);
  *static_cast<int*>(frames->address(&owner)) = 7;
  EXPECT_EQ(part.frames, 7);
  // The address leads to the part itself, although owner does not contain it, so a write through
  // the field changes the real vector and not a copy.
  EXPECT_EQ(slots->address(&owner), &part.slots);
}

}  // namespace
}  // namespace wl::test
