/*
 * Prepares the arguments, checks that the embedded page is present, initialises GTK and hands
 * control to App. Each of these steps that fails prints its reason to stderr and exits with the
 * startup failure status before an App exists.
 */
#include <gtk/gtk.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gtk/app.h"
#include "lib/large_stack.h"
#include "lib/product.h"

namespace {

constexpr int kFailureStatus = zarvel::kStartupFailureStatus;
constexpr const char* kEntryResource = "/app/zarvel/ui/index.html";

// The application's description: options and the embedded UI it will load.
struct AppDescription {
  zarvel::gtk::AppOptions options;
  std::vector<std::string> argv;
  std::string failure;
};

AppDescription describe_app(int argc, char** argv) {
  AppDescription description;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    // The program name at index 0 is kept whatever it says: "zarvel --automation a.md" sets the
    // option and leaves "zarvel" and "a.md".
    if (i > 0 && arg == "--automation") {
      description.options.automation = true;
    } else {
      description.argv.push_back(arg);
    }
  }
  if (!g_resources_get_info(kEntryResource, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr, nullptr,
                            nullptr)) {
    description.failure = "the embedded UI has no index.html";
  }
  return description;
}

}  // namespace

int main(int argc, char** argv) {
  AppDescription description;
  if (!zarvel::run_with_large_stack([&] { description = describe_app(argc, argv); })) {
    std::fputs("unable to create thread with 8MiB stack\n", stderr);
    return kFailureStatus;
  }
  if (!description.failure.empty()) {
    std::fprintf(stderr, "%s\n", description.failure.c_str());
    return kFailureStatus;
  }
  // GTK sees only the arguments that are not ours.
  std::vector<char*> gtk_argv;
  // These point into description.argv, which must not change while GTK uses them.
  for (auto& arg : description.argv) gtk_argv.push_back(arg.data());
  gtk_argv.push_back(nullptr);
  int gtk_argc = static_cast<int>(description.argv.size());
  char** gtk_args = gtk_argv.data();
  GError* error = nullptr;
  // GTK removes the options it knows from this pointer array only; description.argv stays whole
  // for App::run().
  if (!gtk_init_with_args(&gtk_argc, &gtk_args, nullptr, nullptr, nullptr, &error)) {
    std::fprintf(stderr, "Zarvel 启动失败: %s\n", error ? error->message : "cannot open display");
    if (error) g_error_free(error);
    return kFailureStatus;
  }
  zarvel::gtk::App app(description.options);
  return app.run(description.argv);
}
