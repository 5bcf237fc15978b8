// A test's own web server on 127.0.0.1 at a free port, started and stopped by the test: good and
// hostile catalogues and icons without any traffic leaving the machine.
#pragma once

#include <httplib.h>
#include <stb_image_write.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace wl::test {

class Loopback {
 public:
  Loopback() {
    // One answer per connection and short socket time-outs, so stopping never waits on an idle
    // keep-alive connection.
    server_.set_keep_alive_max_count(1);
    server_.set_read_timeout(1, 0);
    server_.set_write_timeout(1, 0);
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        ++hits_[req.path];
      }
      Route route;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = routes_.find(req.path);
        if (it == routes_.end()) {
          res.status = 404;
          return;
        }
        route = it->second;
      }
      route(req, res);
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Loopback() {
    stopping_ = true;
    server_.stop();
    thread_.join();
  }

  using Route = std::function<void(const httplib::Request&, httplib::Response&)>;
  void On(const std::string& path, Route r) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path] = std::move(r);
  }
  void Serve(const std::string& path, std::string body, const std::string& type = "application/octet-stream",
             int status = 200) {
    On(path, [body = std::move(body), type, status](const httplib::Request&, httplib::Response& res) {
      res.status = status;
      res.set_content(body, type);
    });
  }
  int Hits(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int port() const { return port_; }
  // For handlers that hold a connection open: true once the test is ending.
  bool stopping() const { return stopping_; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::map<std::string, int> hits_;
};

// A w x h picture (one colour per corner blend) as PNG or JPEG bytes.
inline std::string Picture(int w, int h, bool jpeg = false) {
  std::string px(static_cast<size_t>(w) * h * 4, '\0');
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<char>(x * 255 / std::max(1, w - 1));
      p[1] = static_cast<char>(y * 255 / std::max(1, h - 1));
      p[2] = static_cast<char>(128);
      p[3] = static_cast<char>(255);
    }
  std::string out;
  auto sink = [](void* ctx, void* data, int n) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), n); };
  if (jpeg)
    stbi_write_jpg_to_func(sink, &out, w, h, 4, px.data(), 90);
  else
    stbi_write_png_to_func(sink, &out, w, h, 4, px.data(), w * 4);
  return out;
}

}  // namespace wl::test
