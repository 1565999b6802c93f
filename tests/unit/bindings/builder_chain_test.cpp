// Builder chains as the client runs them: each setter goes to the builder the previous one
// returned, every builder is kept until the chain ends and then released, and a failing
// setter ends the chain before build.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "../ozmi/stub_fixture.h"
#include "service_recorders.h"

namespace {

std::vector<std::string> gChain;
std::atomic<int> gLiveBuilders{0};
std::string gFailAt;  // the setter that throws

// Every setter answers with a new builder numbered one higher.
class NumberedBuilder : public Base<Core<NumberedBuilder, cc::IBluetoothPairingResponseBuilder>> {
 public:
  using Self = BasePtr<cc::IBluetoothPairingResponseBuilder>;
  explicit NumberedBuilder(int number) : number_(number) { ++gLiveBuilders; }
  ~NumberedBuilder() { --gLiveBuilders; }

  Self accept(bool b) { return Next("accept", recorders::Show(b)); }
  Self key(StringView k) { return Next("key", recorders::Show(k)); }
  Self variant(const cc::BluetoothPairingVariant& v) { return Next("variant", recorders::Show(v)); }
  BasePtr<cc::IBluetoothPairingResponse> build() {
    Log("build", "");
    return BasePtr<cc::IBluetoothPairingResponse>(MakeImplementation<Response>());
  }

 private:
  class Response : public Base<Core<Response, cc::IBluetoothPairingResponse>> {};

  void Log(const std::string& member, const std::string& argument) {
    gChain.push_back("b" + std::to_string(number_) + "." + member + "(" + argument + ")");
    if (member == gFailAt) throw cc::_ozmi_::Fail<void>(StringView("no"));
  }
  Self Next(const std::string& member, const std::string& argument) {
    Log(member, argument);
    return Self(MakeImplementation<NumberedBuilder>(number_ + 1));
  }

  int number_;
};

class BuilderChainTest : public StubTest {
 protected:
  void SetUp() override {
    StubTest::SetUp();
    gChain.clear();
    gFailAt.clear();
  }
  void TearDown() override {
    EXPECT_EQ(gLiveBuilders, 0);
    StubTest::TearDown();
  }
};

// The client's response chain: accept, key, variant on the builder each returned, then build.
std::string RespondAndDescribe() {
  try {
    BasePtr<cc::IBluetoothPairingResponseBuilder> first(MakeImplementation<NumberedBuilder>(1));
    const auto accepted = first->accept(true);
    const auto keyed = accepted->key("482913");
    EXPECT_EQ(gLiveBuilders, 3);
    const auto varied = keyed->variant(cc::BluetoothPairingVariant::COMPARE);
    const auto response = varied->build();
    EXPECT_TRUE(response);
    EXPECT_EQ(gLiveBuilders, 4);
    return "built";
  } catch (const cc::_ozmi_::Fail<void>&) {
    return "failed";
  }
}

TEST_F(BuilderChainTest, EachSetterGoesToTheBuilderThePreviousOneReturned) {
  EXPECT_EQ(RespondAndDescribe(), "built");
  EXPECT_EQ(gChain, (std::vector<std::string>{"b1.accept(true)", "b2.key(\"482913\")",
                                              "b3.variant(COMPARE)", "b4.build()"}));
}

TEST_F(BuilderChainTest, AFailingSetterEndsTheChainAndReleasesTheBuilders) {
  gFailAt = "variant";
  EXPECT_EQ(RespondAndDescribe(), "failed");
  EXPECT_EQ(gChain, (std::vector<std::string>{"b1.accept(true)", "b2.key(\"482913\")",
                                              "b3.variant(COMPARE)"}));
}

}  // namespace
