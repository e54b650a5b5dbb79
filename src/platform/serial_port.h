#pragma once
#include <string>
#include <string_view>

// A modem port: "COM1:" or "COM2:", opened for writing only. Lines end in a carriage return alone.
class SerialPort {
 public:
  virtual ~SerialPort() = default;
  virtual bool open(std::string_view device_text) = 0;
  virtual bool write_line(std::string_view text) = 0;
  virtual void close() = 0;
  // Why the last open or write failed, naming the device: "/dev/ttyS0: No such file or directory".
  virtual std::string failure() const { return {}; }
};
