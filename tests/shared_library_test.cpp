// libkeyvane.so itself. The other Linux tests link its code statically.
#include <dlfcn.h>
#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include "keyvane.h"
#include "sim/encoder.h"

namespace {

TEST(SharedLibrary, RegistersItsSchemaWorksAndLoadsAgain) {
  const sim::Encoder encoder{sim::Card(0)};
  const auto* pool = google::protobuf::DescriptorPool::generated_pool();
  // The generated pool is shared by the whole process, so the schema's absence here proves that
  // loading the library is what registers it.
  ASSERT_EQ(pool->FindFileByName("Protobuf.proto"), nullptr);
  // The second round shows that the library can be loaded and used again after dlclose.
  for (int round = 0; round < 2; ++round) {
    void* library = dlopen(KEYVANE_LIBRARY, RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_NE(pool->FindFileByName("Protobuf.proto"), nullptr);
    // dlsym gives a bare void*, so the header's own declaration supplies the signature.
    auto* version =
        reinterpret_cast<decltype(&GetFirmwareVersion)>(dlsym(library, "GetFirmwareVersion"));
    EXPECT_EQ(version(encoder.Cable().path.c_str()), sim::Encoder::kFirmwareVersion);
    EXPECT_EQ(dlclose(library), 0);
  }
}

}  // namespace
