#ifndef QUILLORYCL_TESTS_SUPPORT_PLIST_SAMPLES_H_
#define QUILLORYCL_TESTS_SUPPORT_PLIST_SAMPLES_H_

// Property lists for the tests of the preferences code: XML text, the same in
// the binary format, and a fixture that writes the companion's domain in
// either format. Header-only, for GoogleTest files.

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/test_environment.h"

namespace quillory::testing {

/// The companion's identifier: the domain the fixture writes.
inline constexpr char kCompanion[] = "com.quillory.Quillory";

/// A whole XML property list whose top value is the XML text `body`.
inline std::string xmlPlist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n" +
         body + "\n</plist>\n";
}

/// The XML property list `xml` in the binary format, through libplist; a
/// test fails when libplist cannot read `xml`.
inline std::string toBinary(const std::string& xml) {
  plist_t root = nullptr;
  plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
  EXPECT_NE(root, nullptr);
  char* bytes = nullptr;
  uint32_t length = 0;
  plist_to_bin(root, &bytes, &length);
  std::string binary(bytes, length);
  plist_to_bin_free(bytes);
  plist_free(root);
  return binary;
}

/// A test run in a TempHome twice: with the companion's domain written as XML
/// and, with the parameter true, in the binary format.
class CompanionDomainTest : public ::testing::TestWithParam<bool> {
 protected:
  /// True in the run with binary files.
  bool binary() const { return GetParam(); }
  /// The companion domain's file.
  std::string companionFile() const { return home_.configHome() + "/" + kCompanion + ".plist"; }
  /// Writes the companion's domain holding `entries`, in this run's format.
  void writeCompanion(const std::vector<std::pair<std::string, PlistValue>>& entries) {
    writePlist(companionFile(), entries, binary());
  }

  /// The temporary home of the run.
  TempHome home_;
};

/// The names of the two runs of a CompanionDomainTest: "Xml" and "Binary".
inline std::string formatName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "Binary" : "Xml";
}

}  // namespace quillory::testing

#endif  // QUILLORYCL_TESTS_SUPPORT_PLIST_SAMPLES_H_
