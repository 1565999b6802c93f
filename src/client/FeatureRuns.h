// The runs of one client feature (discovery, autopair, visibility, or one accessory's firmware
// updates): the starts asking the service for a run, and the runs it accepted whose final
// state has not arrived. A final state that arrives while a later run goes on, or while a
// start is on its way, releases nothing: it belongs to an earlier run (or to one the client
// did not start). Guarded by the feature's mutex; a start is accepted under the same lock as
// the service's answer, so that a final state delivered meanwhile finds it counted.
#pragma once

namespace com::tarsil::quor::client::quban {

class FeatureRuns {
 public:
  // A start is about to ask the service for a run.
  void claim() { ++starting_; }
  // The service accepted the start: a run whose final state is to come.
  void accept() {
    giveBack();
    ++accepted_;
  }
  // The start was not accepted, or its run replaced one counted already.
  void giveBack() {
    if (starting_ != 0) --starting_;
  }
  // A final state arrived: true when nothing is left, and the feature may be released.
  bool ended() {
    if (accepted_ != 0) --accepted_;
    return none();
  }
  bool none() const { return starting_ == 0 && accepted_ == 0; }

 private:
  unsigned starting_ = 0;
  unsigned accepted_ = 0;
};

}  // namespace com::tarsil::quor::client::quban
