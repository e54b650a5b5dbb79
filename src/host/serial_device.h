#pragma once
#include <string>
#include <string_view>

#include "platform/serial_port.h"

// COM1: is the device named by ALMANAC_COM1 (default /dev/ttyS0), COM2: by ALMANAC_COM2 (/dev/ttyS1);
// 300 bit/s, 7 data bits, even parity, 1 stop bit.
class HostSerialPort : public SerialPort {
 public:
  HostSerialPort() = default;
  ~HostSerialPort() override { close(); }
  bool open(std::string_view device_text) override;
  bool write_line(std::string_view text) override;
  void close() override;
  std::string failure() const override { return failure_; }
  // For a program that ends on a signal with the port open: a modem that may have dialled is sent
  // ATH, within a write's second, and the port is closed with the hang-up on close, which drops the
  // line where ATH did not get through.
  void hang_up();

 private:
  bool fail(std::string_view why);
  int fd_ = -1;
  bool line_sent_ = false;  // the last line written went out whole
  std::string path_;
  std::string failure_;
};
