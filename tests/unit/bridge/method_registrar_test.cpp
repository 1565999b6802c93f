/*
 * Checks MethodRegistrar, which adds a named method container to a MethodMap for each member
 * function of a module and stores the name and the argument count it was given. A count that
 * differs from the signature is logged at ERROR but still stored, and a repeated name replaces the
 * earlier container. The module base class starts with no env and ends the process when it is
 * given a null one.
 */
#include <gtest/gtest.h>

#include <string>

#include "BridgeLog.h"
#include "turbomodule/VantorTurboModule.h"

namespace {

using namespace com::tarsil::vantor::turbomodule;

class Module : public VantorTurboModule {
 public:
  Module() : VantorTurboModule("Module") {}
  int none() { return 1; }
  int two(std::string, int) { return 2; }
  // Two parameters, so 2 is the matching count even though the return is a Promise.
  Promise object(std::string, JSObject) { return Promise(Promise::Body()); }
};

class MethodRegistrarTest : public ::testing::Test {
 protected:
  void SetUp() override { ozmi_stub::Reset(); }
  void TearDown() override { ozmi_stub::Reset(); }

  Module module;
  MethodMap methods;
  // Declared after module and methods because members initialize in declaration order and the
  // registrar takes their addresses.
  MethodRegistrar registrar{&module, &methods};
};

TEST_F(MethodRegistrarTest, ContainersKeepNameAndDeclaredCount) {
  registrar.addMethod("none", 0, &Module::none);
  registrar.addMethod("two", 2, &Module::two);
  registrar.addMethod("object", 2, &Module::object);
  ASSERT_EQ(methods.size(), 3u);
  for (const auto& [name, count] : {std::pair<std::string, size_t>{"none", 0}, {"two", 2}, {"object", 2}}) {
    EXPECT_EQ(methods.at(name)->name, name);
    EXPECT_EQ(methods.at(name)->argCount, count);
  }
  EXPECT_TRUE(bridge_test::bridgeLines().empty());
}

TEST_F(MethodRegistrarTest, AMiscountIsLoggedAndKept) {
  // Both counts exceed the parameter counts by one, and both are stored as given.
  registrar.addMethod("two", 3, &Module::two);
  registrar.addMethod("none", 1, &Module::none);
  EXPECT_EQ(methods.at("two")->argCount, 3u);
  EXPECT_EQ(methods.at("none")->argCount, 1u);
  EXPECT_EQ(bridge_test::bridgeLines(),
            (std::vector<std::string>{
                "ERROR\tThe 'MethodArgumentCount' passed to 'addMethod' for 'two' does not match its signature.",
                "ERROR\tThe 'MethodArgumentCount' passed to 'addMethod' for 'none' does not match its signature.",
            }));
}

TEST_F(MethodRegistrarTest, ALaterContainerReplacesAnEarlierOneOfTheSameName) {
  registrar.addMethod("m", 0, &Module::none);
  // The weak pointer expires once the replacement drops the map's only reference to the first
  // container.
  std::weak_ptr<MethodContainerInterface> first = methods.at("m");
  registrar.addMethod("m", 2, &Module::two);
  EXPECT_EQ(methods.size(), 1u);
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(methods.at("m")->argCount, 2u);
}

TEST(VantorTurboModuleTest, ANullEnvironmentEndsTheProcess) {
  Module module;
  EXPECT_EQ(module.getEnv(), nullptr);
  EXPECT_EQ(module.getName(), "Module");
  // A fresh module has no env, and a null one is refused by ending the process.
  EXPECT_DEATH(module.setEnv(nullptr), "");
}

}  // namespace
