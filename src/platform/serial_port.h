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
};

// COM1: is the device named by ALMANAC_COM1 (default /dev/ttyS0), COM2: by ALMANAC_COM2 (/dev/ttyS1);
// 300 bit/s, 7 data bits, even parity, 1 stop bit.
class HostSerialPort : public SerialPort {
 public:
  HostSerialPort() = default;
  ~HostSerialPort() override { close(); }
  bool open(std::string_view device_text) override;
  bool write_line(std::string_view text) override;
  void close() override;

 private:
  int fd_ = -1;
};
