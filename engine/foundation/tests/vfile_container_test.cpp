// Packaged containers: mounting, members read through vfile_open by their
// path relative to the container's folder (in any letter case), passwords,
// data containers, and damaged containers refused without reading outside
// the file.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/container_format.h"
#include "engine/foundation/report.h"
#include "engine/foundation/tests/vfile_test_support.h"
#include "tests/support/container_writer.h"

namespace {

using delvo_test::container_image;
using delvo_test::container_spec;
using vfile_test::vfile_fixture;

// Byte i is (i * 7 + 3) mod 256, so the values run 3, 10, 17 and byte 5 is 38. Because 7 is odd, a
// value comes back only after 256 bytes, so a read that starts a few bytes off cannot match by
// luck.
std::string model_bytes() {
  std::string s(300, '\0');
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>(i * 7 + 3);
  return s;
}

class VfileContainerTest : public vfile_fixture {
 protected:
  // Tests reach into this list by position: member 1 is the primary one, its entry is the one
  // damaged by start and size, and members 0 and 2 are renamed in the name tests. Changing the
  // order therefore changes what those tests mean. The backslash in the third name is deliberate,
  // since it is later opened with forward slashes.
  static container_spec model_spec() {
    container_spec spec;
    spec.kind = 'm';
    spec.members = {{"readme.txt", "read me first", 0},
                    {"Model.qmf", model_bytes(), 77},
                    {"sub\\Data.dat", "data of the model", 0}};
    return spec;
  }

  // Message 574 for this container with the text of a detail message.
  bool refused_with(const std::string& container, int detail) const {
    // The detail number is turned into its text first and then set into message 574 beside the
    // container. Callers mount by the bare name but pass path(...) here, so the message is
    // expected to carry the full path.
    return shown(8, format_text(message_text(574), container.c_str(), message_text(detail)));
  }
};

// One mount is looked at from both sides: what the call returns, and what the directory then
// answers. Each of the three members adds one directory entry, and the files are read by relative
// name, full path, either slash and any case.
TEST_F(VfileContainerTest, MountingGivesThePrimaryMemberAndMembersOpenByTheirPaths) {
  write_container(path("pack.qpm"), model_spec());
  const char* primary = vfile_mount_container("pack.qpm", nullptr);
  ASSERT_NE(primary, nullptr);
  // Members are counted from 0, so member 1 is the second in the list, Model.qmf, and not the
  // readme in front of it.
  EXPECT_EQ(std::string(primary), path("Model.qmf")) << "member 1 of a model container";
  EXPECT_TRUE(vfile_container_mounted());
  EXPECT_EQ(vfile_directory_count(), 3);
  EXPECT_TRUE(shown_messages().empty());

  EXPECT_EQ(read_file("Model.qmf"), model_bytes());
  EXPECT_EQ(read_file("MODEL.QMF"), model_bytes()) << "any letter case";
  EXPECT_EQ(read_file(path("model.qmf")), model_bytes()) << "the full path";
  EXPECT_EQ(read_file("sub/data.dat"), "data of the model");
  EXPECT_EQ(read_file("SUB\\DATA.DAT"), "data of the model");
  // The path is reduced before the lookup: sub/.. cancels out and the doubled slash counts as one,
  // which leaves sub/Data.dat.
  EXPECT_EQ(read_file("sub/../sub//Data.dat"), "data of the model") << "the canonical form finds it";
  EXPECT_EQ(read_file("readme.txt"), "read me first");

  EXPECT_EQ(vfile_exists("model.qmf", 0), VF_IN_CONTAINER);
  // With 1 as the second argument only the disk counts, so a mounted member is reported as absent.
  EXPECT_EQ(vfile_exists("model.qmf", 1), VF_ABSENT) << "no disk file of that name";
}

// Refusal shows in a different value for each call: opening for writing gives -1, writing gives 0
// bytes, and setting the size gives -1. The slot opened for reading stays usable and still closes
// with 1.
TEST_F(VfileContainerTest, MembersAreReadOnly) {
  write_container(path("pack.qpm"), model_spec());
  ASSERT_NE(vfile_mount_container("pack.qpm", nullptr), nullptr);
  EXPECT_EQ(vfile_open("Model.qmf", VF_RDWR), -1);
  int slot = vfile_open("Model.qmf", VF_RDONLY);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(vfile_write(slot, "x", 1), 0);
  EXPECT_EQ(vfile_set_size(slot, 1), -1);
  EXPECT_EQ(ensure_file_writable("Model.qmf"), 0) << "a member is never writable";
  EXPECT_EQ(vfile_close(slot), 1);
}

// Slots a and c read the same member while b reads another, in steps of 5, 3 and 2 bytes. Their
// reads alternate, so a position shared between slots, or one kept per member, would mix up the
// collected strings.
TEST_F(VfileContainerTest, TwoSlotsReadingInTurnEachGetTheirOwnBytes) {
  write_container(path("pack.qpm"), model_spec());
  ASSERT_NE(vfile_mount_container("pack.qpm", nullptr), nullptr);
  int a = vfile_open("Model.qmf", VF_RDONLY);
  int b = vfile_open("readme.txt", VF_RDONLY);
  int c = vfile_open("Model.qmf", VF_RDONLY);
  std::string from_a, from_b, from_c;
  char buffer[5];
  // The slowest slot sets the number of rounds: c needs 300 / 3 = 100. Slot a is done after 60
  // rounds and b after 7, the last of these giving one byte, and from then on their reads must
  // return 0 so that nothing more is appended.
  for (int round = 0; round < 100; ++round) {
    int32_t n = vfile_read(a, buffer, 5);
    from_a.append(buffer, static_cast<size_t>(n));
    n = vfile_read(b, buffer, 2);
    from_b.append(buffer, static_cast<size_t>(n));
    n = vfile_read(c, buffer, 3);
    from_c.append(buffer, static_cast<size_t>(n));
  }
  EXPECT_EQ(from_a, model_bytes());
  EXPECT_EQ(from_b, "read me first");
  EXPECT_EQ(from_c, model_bytes());
}

// The stored byte is first unscrambled by hand from the image and then read through the layer, and
// both must give model byte 5, which is 5 * 7 + 3 = 38. With a key of four bytes used in turn,
// position 5 takes key byte 5 mod 4 = 1.
TEST_F(VfileContainerTest, TheByteAtPositionFiveIsDescrambledWithKeyByteOne) {
  container_image image = write_container(path("pack.qpm"), model_spec());
  ASSERT_NE(vfile_mount_container("pack.qpm", nullptr), nullptr);
  uint8_t stored = static_cast<uint8_t>(image.bytes[image.data_at[1] + 5]);
  EXPECT_EQ(static_cast<char>(stored ^ image.member_key[1]), model_bytes()[5]);
  // This holds only while key byte 1 is not zero, because an XOR with zero would store the plain
  // byte.
  EXPECT_NE(static_cast<char>(stored), model_bytes()[5]) << "stored scrambled";
  int slot = vfile_open("Model.qmf", VF_RDONLY);
  // The seek comes before the first read, so the key byte has to follow from the position in the
  // member and not from the number of bytes read so far, which is still 0 here.
  EXPECT_EQ(vfile_seek(slot, 5, 0), 5);
  char c;
  ASSERT_EQ(vfile_read(slot, &c, 1), 1);
  EXPECT_EQ(c, model_bytes()[5]);
  vfile_close(slot);
}

// The readme has 13 bytes. Seeking to 1000 stops at 13, going back 100 from there stops at 0, and
// 5 before the end is 13 - 5 = 8, where the word "first" begins. Each step starts from the
// position the one before it left.
TEST_F(VfileContainerTest, SeekingAMemberIsClampedToItsRange) {
  write_container(path("pack.qpm"), model_spec());
  ASSERT_NE(vfile_mount_container("pack.qpm", nullptr), nullptr);
  int slot = vfile_open("readme.txt", VF_RDONLY);
  EXPECT_EQ(vfile_seek(slot, 1000, 0), 13);
  EXPECT_EQ(vfile_seek(slot, -100, 1), 0);
  EXPECT_EQ(vfile_seek(slot, -5, 2), 8);
  EXPECT_EQ(read_all(slot), "first");
  char buffer[4];
  EXPECT_EQ(vfile_read(slot, buffer, 4), 0) << "reading past the end gives nothing";
  vfile_close(slot);
}

// The memory file is made before the mount and must outlive it, so unmounting may remove only the
// entries that came from the container.
TEST_F(VfileContainerTest, UnmountingDropsTheMembersAndKeepsMemoryFiles) {
  int memory = vfile_create("notes.dat", 1);
  write_text(memory, "my notes");
  vfile_close(memory);
  write_container(path("pack.qpm"), model_spec());
  ASSERT_NE(vfile_mount_container("pack.qpm", nullptr), nullptr);
  // This slot is left open across the unmount on purpose. Afterwards it reads 0 bytes and seeks to
  // -1, yet it still occupies its place until it is closed, and that close succeeds.
  int slot = vfile_open("Model.qmf", VF_RDONLY);
  EXPECT_EQ(vfile_unmount_container(), 1);
  EXPECT_FALSE(vfile_container_mounted());
  EXPECT_EQ(vfile_exists("Model.qmf", 0), VF_ABSENT);
  EXPECT_EQ(vfile_exists("notes.dat", 0), VF_IN_MEMORY);
  char buffer[4];
  EXPECT_EQ(vfile_read(slot, buffer, 4), 0) << "a slot of an unmounted member reads nothing";
  EXPECT_EQ(vfile_seek(slot, 0, 0), -1);
  EXPECT_EQ(vfile_close(slot), 1);
  EXPECT_EQ(read_file("notes.dat"), "my notes");
}

// The first container had three members and the second has two, so a count of 2 shows that no
// entry of the first was left behind.
TEST_F(VfileContainerTest, MountingAnotherContainerUnmountsTheFirst) {
  write_container(path("one.qpm"), model_spec());
  container_spec other = model_spec();
  other.members = {{"x.txt", "x", 0}, {"Other.qmf", "other model", 0}};
  write_container(path("two.qpm"), other);
  ASSERT_NE(vfile_mount_container("one.qpm", nullptr), nullptr);
  ASSERT_NE(vfile_mount_container("two.qpm", nullptr), nullptr);
  EXPECT_EQ(vfile_exists("Model.qmf", 0), VF_ABSENT);
  EXPECT_EQ(read_file("other.qmf"), "other model");
  EXPECT_EQ(vfile_directory_count(), 2);
}

// The memory file is there first, and mounting takes its path over: the lookup then reports the
// container, and reading gives the member's bytes instead of "memory version".
TEST_F(VfileContainerTest, AMemoryFileOfAMembersPathGivesWay) {
  int memory = vfile_create("Model.qmf", 1);
  write_text(memory, "memory version");
  vfile_close(memory);
  write_container(path("pack.qpm"), model_spec());
  ASSERT_NE(vfile_mount_container("pack.qpm", nullptr), nullptr);
  EXPECT_EQ(vfile_exists("Model.qmf", 0), VF_IN_CONTAINER);
  EXPECT_EQ(read_file("Model.qmf"), model_bytes());
}

TEST_F(VfileContainerTest, MembersCopyOutToDisk) {
  write_container(path("pack.qpm"), model_spec());
  ASSERT_NE(vfile_mount_container("pack.qpm", nullptr), nullptr);
  // The -1 means that no open target slot is given, so the target is made from its name. It is
  // then read from the folder directly, which proves that it reached the disk unscrambled.
  EXPECT_EQ(vfile_copy("Model.qmf", "extracted.qmf", -1), 1);
  EXPECT_EQ(dir.read("extracted.qmf"), model_bytes());
}

// The password is tried in both ways, handed to the mount call and typed in answer to the
// question. Before that, the first model byte is unscrambled by hand with the key made by
// password_key.
TEST_F(VfileContainerTest, APasswordContainerOpensWithItsPassword) {
  container_spec spec = model_spec();
  // The bytes C3 and A9 lie above 0x7F, which tests how the key treats characters that a signed
  // char would hold as negative. The second escape ends before the t only because t is no
  // hexadecimal digit; a letter from a to f there would be taken into it.
  spec.password = "s3cr\xc3\xa9t";
  container_image image = write_container(path("locked.qpm"), spec);
  uint8_t key[4];
  password_key(spec.password.c_str(), key);
  EXPECT_EQ(static_cast<char>(static_cast<uint8_t>(image.bytes[image.data_at[1]]) ^ key[0]), model_bytes()[0])
      << "members are scrambled with the password key";

  ASSERT_NE(vfile_mount_container("locked.qpm", spec.password.c_str()), nullptr);
  EXPECT_EQ(read_file("Model.qmf"), model_bytes());

  std::string prompt;
  // The answer is a string literal, so the returned pointer stays valid after the lambda ends. The
  // prompt is copied out to be compared with message 591 afterwards.
  text_responder = [&](const char* p, const char*) -> const char* {
    prompt = p;
    return "s3cr\xc3\xa9t";
  };
  ASSERT_NE(vfile_mount_container("locked.qpm", ""), nullptr) << "an empty password asks";
  EXPECT_EQ(prompt, message_text(591));
  EXPECT_EQ(read_file("readme.txt"), "read me first");
  EXPECT_TRUE(shown_messages().empty());
}

// An empty answer and a null one both count as giving up. The mount returns null as it does for a
// wrong password, but no message appears, and passing nullptr as the password is enough to make
// the layer ask.
TEST_F(VfileContainerTest, AnEmptyOrCancelledPasswordAnswerMountsNothingAndSaysNothing) {
  container_spec spec = model_spec();
  spec.password = "pw";
  write_container(path("locked.qpm"), spec);
  text_responder = [](const char*, const char*) -> const char* { return ""; };
  EXPECT_EQ(vfile_mount_container("locked.qpm", nullptr), nullptr);
  text_responder = [](const char*, const char*) -> const char* { return nullptr; };
  EXPECT_EQ(vfile_mount_container("locked.qpm", nullptr), nullptr);
  EXPECT_TRUE(shown_messages().empty());
  EXPECT_FALSE(vfile_container_mounted());
  EXPECT_EQ(vfile_directory_count(), 0);
}

// A password that was given but does not fit is an error and is reported, unlike an unanswered
// question. Nothing may stay in the directory after the refusal.
TEST_F(VfileContainerTest, AWrongPasswordIsRefusedWithDetail592) {
  container_spec spec = model_spec();
  spec.password = "right";
  write_container(path("locked.qpm"), spec);
  EXPECT_EQ(vfile_mount_container("locked.qpm", "wrong"), nullptr);
  EXPECT_TRUE(refused_with(path("locked.qpm"), 592));
  EXPECT_FALSE(vfile_container_mounted());
  EXPECT_EQ(vfile_directory_count(), 0);
}

// The hash is computed a second time here and compared with password_key byte by byte, lowest byte
// first. For the empty text the loop does not run, so the key is then the seed itself.
TEST_F(VfileContainerTest, ThePasswordKeyIsAnElfHashFromTheFormatsSeed) {
  auto expected = [](const std::string& text) {
    uint32_t h = CONTAINER_PASSWORD_KEY_SEED;
    // The characters must be taken as unsigned: byte C3 has to add 195, where a signed char would
    // subtract 61 and give another key.
    for (unsigned char c : text) {
      h = (h << 4) + c;
      // The top four bits are folded back in and cleared, so h stays below 2^28 after each
      // character. With g = 0x30000000, for example, g >> 24 is 0x30, which flips bits 4 and 5 of
      // h.
      uint32_t g = h & 0xF0000000u;
      if (g) h = (h ^ g) ^ (g >> 24);
    }
    return h;
  };
  // The cases cover no characters at all, a single one, a text long enough for bits to reach the
  // top four, and bytes above 0x7F.
  for (const std::string text : {"", "a", "password", "a much longer password with blanks", "\xc3\xa9t\xc3\xa9"}) {
    uint8_t key[4];
    password_key(text.c_str(), key);
    uint32_t h = expected(text);
    EXPECT_EQ(key[0], static_cast<uint8_t>(h));
    EXPECT_EQ(key[1], static_cast<uint8_t>(h >> 8));
    EXPECT_EQ(key[2], static_cast<uint8_t>(h >> 16));
    EXPECT_EQ(key[3], static_cast<uint8_t>(h >> 24)) << text;
  }
}

TEST_F(VfileContainerTest, ADataContainerGivesItsFirstModelMemberInPathOrder) {
  container_spec spec;
  spec.kind = 'd';
  spec.members = {{"z.qmf", "z", 0}, {"notes.txt", "n", 0}, {"b.MDL", "b model", 0}, {"c.dat", "c", 0}};
  write_container(path("data.qpa"), spec);
  const char* primary = vfile_mount_container("data.qpa", nullptr);
  ASSERT_NE(primary, nullptr);
  EXPECT_EQ(std::string(primary), path("b.MDL"));

  spec.members = {{"notes.txt", "n", 0}, {"c.dat", "c", 0}};
  write_container(path("plain.qpa"), spec);
  primary = vfile_mount_container("plain.qpa", nullptr);
  ASSERT_NE(primary, nullptr);
  // An empty string and null mean different things to a caller: empty is a mounted container
  // without a model, null is a mount that failed. Testing only for an empty path would mix up the
  // two.
  EXPECT_STREQ(primary, "") << "no model member: mounted, with no primary path";
  EXPECT_TRUE(vfile_container_mounted());
  EXPECT_EQ(read_file("c.dat"), "c");
}

// The primary member is number 1, and a container with a single member has only number 0. Unlike a
// data container without a model, this one does not stay mounted.
TEST_F(VfileContainerTest, AModelContainerWithOneMemberGivesNull) {
  container_spec spec;
  spec.members = {{"only.qmf", "m", 0}};
  write_container(path("one.qpm"), spec);
  EXPECT_EQ(vfile_mount_container("one.qpm", nullptr), nullptr);
  EXPECT_FALSE(vfile_container_mounted());
  EXPECT_EQ(vfile_directory_count(), 0);
}

// A container written in the other byte order gets its own detail, 593, while a byte-order word
// that makes no sense, such as 99 in the damage table below, gives 583.
TEST_F(VfileContainerTest, AContainerOfTheOtherByteOrderIsRefused) {
  container_spec spec = model_spec();
  spec.other_byte_order = true;
  write_container(path("swapped.qpm"), spec);
  EXPECT_EQ(vfile_mount_container("swapped.qpm", nullptr), nullptr);
  EXPECT_TRUE(refused_with(path("swapped.qpm"), 593));
  EXPECT_FALSE(vfile_container_mounted());
  EXPECT_EQ(vfile_directory_count(), 0);
}

// A null path is accepted as an argument and ends like a file that does not exist.
TEST_F(VfileContainerTest, AMissingContainerFileGivesNull) {
  EXPECT_EQ(vfile_mount_container("nothing.qpm", nullptr), nullptr);
  EXPECT_EQ(vfile_mount_container(nullptr, nullptr), nullptr);
  EXPECT_FALSE(vfile_container_mounted());
}

// One way to spoil a good container: the label for the failure trace, the change made to a copy of
// the image, and the number of the detail message that must follow.
struct damage {
  const char* what;
  // Some of the patches capture a length, and a lambda with captures does not convert to a plain
  // function pointer, so std::function is needed.
  std::function<void(container_image&)> patch;
  int detail;
};

TEST_F(VfileContainerTest, DamagedContainersAreRefusedAndMountNothing) {
  const container_image good = build_container(model_spec());
  // The directory length includes the head, while names_at counts from behind the head. Taking
  // both away leaves the size of the names area, and that size is the first name offset that is no
  // longer valid.
  const uint32_t names_bytes = good.directory_length - CONTAINER_HEAD_BYTES - good.names_at;
  const uint32_t file_bytes = static_cast<uint32_t>(good.bytes.size());
  // Each row spoils one thing and leaves the rest as built, so the detail tells which check caught
  // it. In set_entry_word the first number is the member and the second the word: 0 for the start,
  // 1 for the size, 2 for the name offset. The rows at the edge matter most, such as an offset
  // equal to names_bytes or a start of file_bytes + 1.
  const std::vector<damage> damages = {
      {"shorter than the head", [](container_image& c) { c.bytes.resize(10); }, 581},
      {"signature", [](container_image& c) { c.bytes[3] = static_cast<char>(c.bytes[3] ^ 0x40); }, 582},
      {"byte-order word", [](container_image& c) { c.set_head_u16(CONTAINER_HEAD_BYTE_ORDER_AT, 99); }, 583},
      {"format version", [](container_image& c) { c.set_head_u16(CONTAINER_HEAD_VERSION_AT, 0x0504); }, 584},
      {"directory length below its fixed part",
       [](container_image& c) { c.set_head_u16(CONTAINER_HEAD_DIRECTORY_LENGTH_AT, 30); }, 585},
      {"directory length beyond the file",
       [](container_image& c) { c.set_head_u16(CONTAINER_HEAD_DIRECTORY_LENGTH_AT, 60000); }, 585},
      {"file cut inside the directory", [](container_image& c) { c.bytes.resize(60); }, 585},
      {"marker byte", [](container_image& c) { c.set_directory_byte(CONTAINER_DIR_MARKER_AT, 0); }, 586},
      {"kind letter", [](container_image& c) { c.set_directory_byte(CONTAINER_DIR_KIND_AT, 'x'); }, 587},
      {"check word", [](container_image& c) { c.set_directory_u32(CONTAINER_DIR_CHECK_WORD_AT, 12345); }, 590},
      {"member count beyond the directory",
       [](container_image& c) { c.set_head_u16(CONTAINER_HEAD_MEMBER_COUNT_AT, 500); }, 583},
      {"name offset far beyond the names area", [](container_image& c) { c.set_entry_word(0, 2, 0x7FFFFFF0); }, 583},
      {"name offset at the end of the names area",
       [names_bytes](container_image& c) { c.set_entry_word(2, 2, names_bytes); }, 583},
      {"last name without its end",
       [](container_image& c) { c.set_directory_byte(c.directory_length - CONTAINER_HEAD_BYTES - 1, 'x'); }, 583},
      {"empty name", [](container_image& c) { c.set_directory_byte(c.names_at + c.name_offsets[0], 0); }, 583},
      {"start beyond the file", [file_bytes](container_image& c) { c.set_entry_word(1, 0, file_bytes + 1); }, 589},
      {"size beyond the file", [file_bytes](container_image& c) { c.set_entry_word(1, 1, file_bytes); }, 589},
      {"start and size past 2^31",
       [](container_image& c) {
         // Each value is positive as a signed 32-bit number, but their sum is 0xFFFFFFE0, which
         // reads as -32. A check that added them in 32 bits before comparing with the file size
         // would let this entry pass.
         c.set_entry_word(1, 0, 0x7FFFFFF0);
         c.set_entry_word(1, 1, 0x7FFFFFF0);
       },
       589},
      {"negative size", [](container_image& c) { c.set_entry_word(1, 1, 0xFFFFFFFF); }, 589},
      {"negative start", [](container_image& c) { c.set_entry_word(1, 0, 0x80000000); }, 589},
  };
  // The memory file is made before the loop, so that each refused mount can also be shown to leave
  // existing entries alone.
  int memory = vfile_create("kept.dat", 1);
  write_text(memory, "kept");
  vfile_close(memory);
  for (const damage& d : damages) {
    SCOPED_TRACE(d.what);
    // Each round starts from a fresh copy, since otherwise the damages would add up and an earlier
    // one would hide the one being tested.
    container_image image = good;
    d.patch(image);
    image.write(path("damaged.qpm"));
    // Without this the messages of earlier rounds would still be there, and the count of exactly
    // one below would fail from the second round on.
    clear_shown_messages();
    EXPECT_EQ(vfile_mount_container("damaged.qpm", nullptr), nullptr);
    EXPECT_TRUE(refused_with(path("damaged.qpm"), d.detail))
        << (shown_messages().empty() ? std::string("nothing shown") : shown_messages().back().text);
    EXPECT_EQ(shown_count(8), 1);
    EXPECT_FALSE(vfile_container_mounted());
    EXPECT_EQ(vfile_directory_count(), 1) << "only the memory file";
    EXPECT_EQ(vfile_exists("Model.qmf", 0), VF_ABSENT);
  }
  EXPECT_EQ(read_file("kept.dat"), "kept");
}

// The names climb out with dots, start at the root with either slash, or carry a drive letter. In
// sub/../../outside.txt the first pair of dots only cancels sub, and the second leaves the folder.
TEST_F(VfileContainerTest, NamesThatLeaveTheContainersFolderAreRefused) {
  for (const char* name : {"../outside.txt", "sub/../../outside.txt", "/etc/passwd", "\\etc\\passwd", "C:\\x.txt"}) {
    SCOPED_TRACE(name);
    container_spec spec = model_spec();
    spec.members[0].name = name;
    write_container(path("escape.qpm"), spec);
    clear_shown_messages();
    EXPECT_EQ(vfile_mount_container("escape.qpm", nullptr), nullptr);
    EXPECT_TRUE(refused_with(path("escape.qpm"), 583));
    EXPECT_EQ(vfile_directory_count(), 0);
  }
  container_spec spec = model_spec();
  // Dots alone are no reason to refuse: this name reduces to inside.txt, which lies in the
  // container's folder. The check therefore has to work on the reduced path and not on the text of
  // the name.
  spec.members[0].name = "sub/../inside.txt";
  write_container(path("inside.qpm"), spec);
  ASSERT_NE(vfile_mount_container("inside.qpm", nullptr), nullptr);
  EXPECT_EQ(read_file("inside.txt"), "read me first");
}

// Names match in any letter case, so README.TXT and readme.txt are one path and a lookup could not
// tell the two members apart. The whole container is refused instead of one of them being dropped.
TEST_F(VfileContainerTest, TwoMembersOfOnePathAreRefused) {
  container_spec spec = model_spec();
  spec.members[2].name = "README.TXT";
  write_container(path("twice.qpm"), spec);
  EXPECT_EQ(vfile_mount_container("twice.qpm", nullptr), nullptr);
  EXPECT_TRUE(refused_with(path("twice.qpm"), 583));
  EXPECT_EQ(vfile_directory_count(), 0);
}

// The first eight bytes that the container builder writes are compared with those
// packaged_container_stored_signature returns one at a time. A change of the signature on one side
// alone fails here. Nothing is written to disk or mounted.
TEST_F(VfileContainerTest, TheTextInputRefusesAContainerByItsStoredSignature) {
  container_image image = build_container(model_spec());
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(static_cast<uint8_t>(image.bytes[i]), packaged_container_stored_signature(i));
}

}  // namespace
