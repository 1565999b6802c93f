// The verifier's single failure path: the first violated rule ends the check.
#ifndef TYPELIB_VERIFY_REJECTION_H
#define TYPELIB_VERIFY_REJECTION_H

#include <stdexcept>
#include <string>

namespace typelib::detail {

class Rejection : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] inline void Reject(const std::string& reason) { throw Rejection(reason); }

}  // namespace typelib::detail

#endif  // TYPELIB_VERIFY_REJECTION_H
