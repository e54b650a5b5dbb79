// The audio library is loaded only when sound goes to the device, so the program with sound off or
// into a WAV file keeps neither it nor the libraries it brings (the audio server's, the C++ library)
// in memory. These are the few functions the program calls; without the library they report that
// there is no device.
#include <dlfcn.h>
#include <portaudio.h>

namespace {
void* symbol(const char* name) {
  static void* const library = dlopen("libportaudio.so.2", RTLD_NOW | RTLD_GLOBAL);
  return library ? dlsym(library, name) : nullptr;
}

template <typename Function>
struct Forward;

template <typename Result, typename... Args>
struct Forward<Result (*)(Args...)> {
  static Result call(const char* name, Result fallback, Args... args) {
    const auto function = reinterpret_cast<Result (*)(Args...)>(symbol(name));
    return function ? function(args...) : fallback;
  }
};

template <auto Function, typename Result, typename... Args>
Result forward(const char* name, Result fallback, Args... args) {
  return Forward<decltype(Function)>::call(name, fallback, args...);
}
}  // namespace

extern "C" {
PaError Pa_Initialize(void) { return forward<&Pa_Initialize>("Pa_Initialize", PaError{paNotInitialized}); }
PaError Pa_Terminate(void) { return forward<&Pa_Terminate>("Pa_Terminate", PaError{paNotInitialized}); }
PaDeviceIndex Pa_GetDefaultOutputDevice(void) {
  return forward<&Pa_GetDefaultOutputDevice>("Pa_GetDefaultOutputDevice", PaDeviceIndex{paNoDevice});
}
const PaDeviceInfo* Pa_GetDeviceInfo(PaDeviceIndex device) {
  return forward<&Pa_GetDeviceInfo>("Pa_GetDeviceInfo", static_cast<const PaDeviceInfo*>(nullptr), device);
}
PaError Pa_OpenStream(PaStream** stream, const PaStreamParameters* input, const PaStreamParameters* output,
                      double sample_rate, unsigned long frames, PaStreamFlags flags, PaStreamCallback* callback,
                      void* user_data) {
  return forward<&Pa_OpenStream>("Pa_OpenStream", PaError{paNotInitialized}, stream, input, output, sample_rate, frames,
                                 flags, callback, user_data);
}
PaError Pa_CloseStream(PaStream* stream) {
  return forward<&Pa_CloseStream>("Pa_CloseStream", PaError{paNotInitialized}, stream);
}
PaError Pa_StartStream(PaStream* stream) {
  return forward<&Pa_StartStream>("Pa_StartStream", PaError{paNotInitialized}, stream);
}
PaError Pa_StopStream(PaStream* stream) {
  return forward<&Pa_StopStream>("Pa_StopStream", PaError{paNotInitialized}, stream);
}
PaError Pa_AbortStream(PaStream* stream) {
  return forward<&Pa_AbortStream>("Pa_AbortStream", PaError{paNotInitialized}, stream);
}
PaError Pa_WriteStream(PaStream* stream, const void* buffer, unsigned long frames) {
  return forward<&Pa_WriteStream>("Pa_WriteStream", PaError{paNotInitialized}, stream, buffer, frames);
}
const PaStreamInfo* Pa_GetStreamInfo(PaStream* stream) {
  return forward<&Pa_GetStreamInfo>("Pa_GetStreamInfo", static_cast<const PaStreamInfo*>(nullptr), stream);
}
}
