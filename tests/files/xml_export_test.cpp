// The XML-like export, byte for byte.
#include <cstdio>
#include <cstdlib>
#include <map>

#include "files/xml_export.h"
#include "kernel/commands.h"
#include "kernel/object_factory.h"
#include "tests/files/workpage_fixture.h"

namespace {

class XmlExport : public WorkpageTest {
 protected:
  // A fresh form with a known title, copyright and one font.
  void KnownSetup() {
    std::snprintf(kernel().formSetup.title, sizeof kernel().formSetup.title, "%s", "T");
    std::snprintf(kernel().formSetup.copyright, sizeof kernel().formSetup.copyright, "%s", "C");
    kernel().fontList.count = 1;
    kernel().fontList.SetDescription(0, "'Arial',0,0,0,20,0,0,0,400,0,0,0");
  }
  std::string Export() {
    EXPECT_EQ(WriteXmlExport("out.QXML", kernel()), 1);
    return folder().ReadFile("out.QXML");
  }
};

// Child lines at depth 2: "\r\n\t\t<name>text</name>".
std::string Children(std::initializer_list<std::pair<const char*, const char*>> children) {
  std::string out;
  for (const auto& [name, text] : children) out += std::string("\r\n\t\t<") + name + ">" + text + "</" + name + ">";
  return out;
}

std::string Expected(const std::string& layout, const std::string& neutral) {
  return "<QUOLL_C_V1>"
         "\r\n\t<FORMSETUP>" +
         Children({{"title", "T"}, {"copyright", "C"}, {"fresh", "0"}, {"bgred", "192"},
                   {"bggreen", "192"}, {"bgblue", "192"}, {"validfrom", ""}, {"validto", ""},
                   {"lmargin", "0"}, {"tmargin", "0"}, {"rmargin", "0"}, {"bmargin", "0"},
                   {"landscape", "0"}, {"snap", "10"}, {"copyxofs", "0"}, {"copyyofs", "10"},
                   {"autospglobalin", "0"}}) +
         "\r\n\t</FORMSETUP>"
         "\r\n\t<WORKFLOW>" +
         Children({{"useemail", "0"}, {"emailaddr", ""}, {"emailrcvr", ""}, {"emailhead", ""},
                   {"emailtext", ""}, {"treeplace", ""}, {"usetransponder", "0"}, {"ptransponder", ""},
                   {"stransponder", ""}, {"process", ""}, {"useencryption", "0"}, {"usesignature", "0"},
                   {"signatureproc", ""}, {"encryptionproc", ""}}) +
         "\r\n\t</WORKFLOW>"
         "\r\n\t<FONTCLASS>" +
         Children({{"fontsigma", "1"}, {"font", "&apos;Arial&apos;,0,0,0,20,0,0,0,400,0,0,0"}}) +
         "\r\n\t</FONTCLASS>"
         "\r\n\t<LAYOUT>" +
         layout + (layout.empty() ? "" : "\r\n\t") +
         "</LAYOUT>"
         "\r\n\t<NEUTRALDATA>" +
         neutral + (neutral.empty() ? "" : "\r\n\t") +
         "</NEUTRALDATA>"
         "\r\n</QUOLL_C_V1>";
}

TEST_F(XmlExport, FormWithoutObjectsExportsTheMinimalTreeByteForByte) {
  KnownSetup();
  EXPECT_EQ(Export(), Expected("", ""));
}

TEST_F(XmlExport, ObjectsExportTheirElementsAndInputObjectsTheirData) {
  KnownSetup();
  AddField(0, "Name", {10, 20, 110, 40}, "Müller & Söhne");
  AddRawObject(12, 0, "Bild", {1, 1, 2, 2});  // an image: its element stays empty
  AddField(1, "Zwei", {0, 0, 1, 1}, "a\r\nb");
  const std::string layout =
      "\r\n\t\t<FIELD rect=\"10,20,110,40\" s4_2=\"0\" name=\"Name\" flags=\"65\">M&uuml;ller &amp; "
      "S&ouml;hne</FIELD>"
      "\r\n\t\t<ANYOBJECT></ANYOBJECT>"
      "\r\n\t\t<FIELD rect=\"0,0,1,1\" s4_2=\"1\" name=\"Zwei\" flags=\"65\">a&linefeed;b</FIELD>";
  const std::string neutral =
      "\r\n\t\t<DATASET name=\"Name\" logname=\"obj0\" type=\"field\">M&uuml;ller &amp; S&ouml;hne</DATASET>"
      "\r\n\t\t<DATASET name=\"Zwei\" logname=\"obj2\" type=\"field\">a&linefeed;b</DATASET>";
  EXPECT_EQ(Export(), Expected(layout, neutral));
}

// An input object that answers 0 to CM_GETDATA: its DATASET gets no text.
class SilentInputC : public TestFieldC {
 public:
  Word Receive(Word self, Word cmd, Word p1, Word p2, Word p3) override {
    return cmd == CM_GETDATA ? 0 : TestFieldC::Receive(self, cmd, p1, p2, p3);
  }
};

class XmlExportKinds : public XmlExport {
 protected:
  XmlExportKinds() {
    RegisterObjectKind(CHECKBOX, []() -> FormObjectC* { return new TestFieldC; });
    RegisterObjectKind(ALTTEXT, []() -> FormObjectC* { return new SilentInputC; });
  }
  ~XmlExportKinds() override {
    RegisterObjectKind(CHECKBOX, nullptr);
    RegisterObjectKind(ALTTEXT, nullptr);
  }
  // An object of kind on page 0 with a name and a value.
  void Add(int kind, const char* name, const char* value) {
    auto* object = dynamic_cast<TestFieldC*>(kernel().Object(CreateObject(kind, 0)));
    ASSERT_NE(object, nullptr);
    std::snprintf(object->name, sizeof object->name, "%s", name);
    std::snprintf(object->value, sizeof object->value, "%s", value);
  }
};

TEST_F(XmlExportKinds, CheckBoxGivesACheckboxDatasetAndASilentObjectADatasetWithoutText) {
  KnownSetup();
  Add(CHECKBOX, "Box", "1");
  Add(ALTTEXT, "Wahl", "ungenutzt");
  const std::string layout =
      "\r\n\t\t<CHECKBOX rect=\"0,0,0,0\" s4_2=\"0\" name=\"Box\" flags=\"65\">1</CHECKBOX>"
      "\r\n\t\t<ALTTEXT rect=\"0,0,0,0\" s4_2=\"0\" name=\"Wahl\" flags=\"65\">ungenutzt</ALTTEXT>";
  const std::string neutral =
      "\r\n\t\t<DATASET name=\"Box\" logname=\"obj0\" type=\"checkbox\">1</DATASET>"
      "\r\n\t\t<DATASET name=\"Wahl\" logname=\"obj1\" type=\"alttext\"></DATASET>";
  EXPECT_EQ(Export(), Expected(layout, neutral));
}

TEST(XmlNames, LayoutElementsAndDatasetTypesFollowTheKind) {
  struct Case {
    int kind;
    const char* element;
    const char* dataset;  // nullptr: no neutral data
  } cases[] = {
      {0, "TEXT", nullptr},       {1, "LINE", nullptr},      {2, "RECTANGLE", nullptr},
      {3, "CHECKBOX", "checkbox"}, {4, "FIELD", "field"},     {5, "ALTTEXT", "alttext"},
      {6, "INFO", nullptr},       {7, "CALCULATOR", nullptr}, {8, "ANYOBJECT", nullptr},
      {9, "ANYOBJECT", nullptr},  {12, "ANYOBJECT", nullptr}, {25, "ANYOBJECT", nullptr},
      {26, "MLFIELD", "mlfield"}, {27, "ANYOBJECT", nullptr}, {99, "ANYOBJECT", nullptr},
      {-1, "ANYOBJECT", nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(XmlLayoutElementName(c.kind), c.element) << c.kind;
    if (c.dataset)
      EXPECT_STREQ(XmlDatasetType(c.kind), c.dataset) << c.kind;
    else
      EXPECT_EQ(XmlDatasetType(c.kind), nullptr) << c.kind;
  }
}

TEST(XmlEscaping, EveryByteIsWrittenAsTheTableSays) {
  const std::map<unsigned char, std::string> entities = {
      {0xC4, "&Auml;"}, {0xE4, "&auml;"}, {0xD6, "&Ouml;"}, {0xF6, "&ouml;"}, {0xDC, "&Uuml;"},
      {0xFC, "&uuml;"}, {0xDF, "&szlig;"}, {0xA9, "&copy;"}, {'&', "&amp;"},   {'"', "&quot;"},
      {'\'', "&apos;"}, {'<', "&lt;"},    {'>', "&gt;"},     {0x0A, "&linefeed;"}, {0x0D, ""}};
  for (int c = 1; c < 256; ++c) {
    char* out = nullptr;
    std::size_t size = 0;
    std::FILE* file = open_memstream(&out, &size);
    const char byte = static_cast<char>(c);
    XmlWriteEscaped(file, &byte, 1);
    std::fclose(file);
    const auto it = entities.find(static_cast<unsigned char>(c));
    EXPECT_EQ(std::string(out, size), it != entities.end() ? it->second : std::string(1, byte)) << c;
    std::free(out);
  }
}

TEST(XmlEncoders, TagsBecomeTheirAttributeNames) {
  XmlElementC element("E", 1);
  XmlElementSink sink(&element);
  struct Case {
    void (*encode)(XmlSink& sink, std::uint16_t tag);
    std::uint16_t tag;
    const char* name;
  } cases[] = {
      {[](XmlSink& s, std::uint16_t t) { s.XmlExchangeU4(0, t, 1); }, 2, "pane"},
      {[](XmlSink& s, std::uint16_t t) { s.XmlExchangeU4(0, t, 1); }, 4, "type"},
      {[](XmlSink& s, std::uint16_t t) { s.XmlExchangeU4(0, t, 1); }, 9, "u4_9"},
      {[](XmlSink& s, std::uint16_t t) { s.XmlExchangeS4(0, t, 1); }, 7, "font"},
      {[](XmlSink& s, std::uint16_t t) { s.XmlExchangeS4(0, t, 1); }, 115, "font1"},
      {[](XmlSink& s, std::uint16_t t) { s.XmlExchangeS4(0, t, 1); }, 147, "exclusive"},
      {[](XmlSink& s, std::uint16_t t) { s.XmlExchangeS4(0, t, 1); }, 146, "s4_146"},
      {[](XmlSink& s, std::uint16_t t) { s.XmlExchangeString(0, t, "x"); }, 130, "varimp"},
      {[](XmlSink& s, std::uint16_t t) { s.XmlExchangeString(0, t, "x"); }, 203, "cmds4"},
      {[](XmlSink& s, std::uint16_t t) { s.XmlExchangeString(0, t, "x"); }, 204, "s1_204"},
      {[](XmlSink& s, std::uint16_t t) { s.XmlExchangeRect(0, t, RecordRect{1, 2, 3, 4}); }, 77, "rect"},
  };
  for (const Case& c : cases) {
    c.encode(sink, c.tag);
    bool found = false;
    for (XmlAttributeC* a = element.firstAttribute; a; a = a->next) found = found || std::string(a->name) == c.name;
    EXPECT_TRUE(found) << c.name;
  }
  // Other modes write nothing; tag 102 is the text.
  sink.XmlExchangeS4(1, 500, 1);
  sink.XmlExchangeString(0, 102, "Text");
  int count = 0;
  for (XmlAttributeC* a = element.firstAttribute; a; a = a->next) ++count;
  EXPECT_EQ(count, 11);
  ASSERT_TRUE(element.text);
  EXPECT_EQ(*element.text, "Text");
}

TEST_F(XmlExport, ExportThatCannotBeWrittenWritesNothingAndSaysNothing) {
  EXPECT_EQ(WriteXmlExport("fehlt\\out.QXML", kernel()), 0);
  EXPECT_TRUE(PanicTexts().empty());
  EXPECT_FALSE(folder().Exists("fehlt"));
}

}  // namespace
