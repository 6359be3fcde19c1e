#include <gtest/gtest.h>
#include <jni.h>

#include <string>
#include <thread>
#include <vector>

#include "jni_link_opener.h"
#include "kw/log.h"

#ifndef KW_JNI_TEST_CLASSES
#error "KW_JNI_TEST_CLASSES must name the folder of the compiled test classes"
#endif

// The VM's own allocations live as long as the process and are not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libjvm.so\n"; }

namespace {

constexpr const char* kActivityClass = "org/kinderwink/jnitest/ViewingActivity";

class LinesLog final : public kw::Log {
 public:
  void write(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

// One VM per process, started by the first test that needs it.
JavaVM* testVm() {
  static JavaVM* vm = [] {
    std::string classPath = std::string("-Djava.class.path=") + KW_JNI_TEST_CLASSES;
    JavaVMOption options[2];
    options[0].optionString = classPath.data();
    options[1].optionString = const_cast<char*>("-Xrs");  // leave the process's signals alone
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_6;
    args.nOptions = 2;
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* made = nullptr;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&made, reinterpret_cast<void**>(&env), &args) != JNI_OK) return static_cast<JavaVM*>(nullptr);
    return made;
  }();
  return vm;
}

class JniLinkOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(testVm(), nullptr) << "the Java VM did not start";
    ASSERT_EQ(testVm()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6), JNI_OK);
    type = env->FindClass(kActivityClass);
    ASSERT_NE(type, nullptr) << "test activity class missing from " << KW_JNI_TEST_CLASSES;
    jmethodID make = env->GetMethodID(type, "<init>", "()V");
    activity = env->NewObject(type, make);
    ASSERT_NE(activity, nullptr);
  }
  void TearDown() override {
    EXPECT_FALSE(env->ExceptionCheck()) << "a Java exception was left pending";
    env->ExceptionClear();
    if (activity) env->DeleteLocalRef(activity);
    if (type) env->DeleteLocalRef(type);
  }

  // The intents the activity was asked to start since the last take, one per line.
  std::string takeStarted() {
    jmethodID take = env->GetMethodID(type, "takeStarted", "()Ljava/lang/String;");
    auto text = static_cast<jstring>(env->CallObjectMethod(activity, take));
    const char* chars = env->GetStringUTFChars(text, nullptr);
    std::string out = chars;
    env->ReleaseStringUTFChars(text, chars);
    env->DeleteLocalRef(text);
    return out;
  }

  void setNoBrowser() { env->SetBooleanField(activity, env->GetFieldID(type, "noBrowser", "Z"), JNI_TRUE); }

  JNIEnv* env = nullptr;
  jclass type = nullptr;
  jobject activity = nullptr;
  LinesLog log;
};

TEST_F(JniLinkOpenerTest, StartsAViewIntentForTheAddress) {
  kw::android::JniLinkOpener opener(testVm(), activity, log);
  opener.open("https://kinderwink.example/privacy-policy");
  opener.open("http://kinderwink.example/apps?dev=kinderwink&lang=en");
  EXPECT_EQ(takeStarted(),
            "android.intent.action.VIEW https://kinderwink.example/privacy-policy\n"
            "android.intent.action.VIEW http://kinderwink.example/apps?dev=kinderwink&lang=en");
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(JniLinkOpenerTest, RefusesOtherSchemesAndShellCharactersWithoutCallingJava) {
  kw::android::JniLinkOpener opener(testVm(), activity, log);
  for (const char* url :
       {"intent://scan/#Intent;scheme=zxing;end", "file:///sdcard/x", "javascript:alert(1)", "market://details?id=x",
        "https://kinderwink.example/$(id)", "https://kinderwink.example/\n", "https://kinderwink.example/`id`", ""}) {
    log.lines.clear();
    opener.open(url);
    ASSERT_EQ(log.lines.size(), 1u) << url;
    EXPECT_TRUE(log.lines[0].starts_with("Link refused (")) << log.lines[0];
  }
  EXPECT_EQ(takeStarted(), "");
}

TEST_F(JniLinkOpenerTest, NoBrowserIsClearedAndLogged) {
  kw::android::JniLinkOpener opener(testVm(), activity, log);
  setNoBrowser();
  opener.open("https://kinderwink.example/apps");
  EXPECT_FALSE(env->ExceptionCheck());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0],
            "Opening https://kinderwink.example/apps failed: android.content.ActivityNotFoundException: No Activity "
            "found to handle https://kinderwink.example/apps");
  EXPECT_EQ(takeStarted(), "");
}

TEST_F(JniLinkOpenerTest, AHostWithoutStartActivityIsLoggedAndLeavesNoException) {
  jclass objectClass = env->FindClass("java/lang/Object");
  jobject plain = env->NewObject(objectClass, env->GetMethodID(objectClass, "<init>", "()V"));
  kw::android::JniLinkOpener opener(testVm(), plain, log);
  opener.open("https://kinderwink.example/apps");
  EXPECT_FALSE(env->ExceptionCheck());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(
      log.lines[0].starts_with("The view intent is not available; https://kinderwink.example/apps was not "
                               "opened"))
      << log.lines[0];
  env->DeleteLocalRef(plain);
  env->DeleteLocalRef(objectClass);
}

TEST_F(JniLinkOpenerTest, NoActivityIsLogged) {
  kw::android::JniLinkOpener opener(testVm(), nullptr, log);
  opener.open("https://kinderwink.example/apps");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "No host activity to open https://kinderwink.example/apps with");
}

TEST_F(JniLinkOpenerTest, OpensFromAThreadTheVmDoesNotKnowAndDetachesIt) {
  kw::android::JniLinkOpener opener(testVm(), activity, log);
  bool attachedAfter = true;
  std::thread worker([&] {
    opener.open("https://kinderwink.example/apps");
    JNIEnv* own = nullptr;
    attachedAfter = testVm()->GetEnv(reinterpret_cast<void**>(&own), JNI_VERSION_1_6) == JNI_OK;
  });
  worker.join();
  EXPECT_FALSE(attachedAfter) << "the thread is let go after the call";
  EXPECT_EQ(takeStarted(), "android.intent.action.VIEW https://kinderwink.example/apps");
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(JniLinkOpenerTest, AnExceptionLeftPendingByEarlierCodeIsDroppedFirst) {
  kw::android::JniLinkOpener opener(testVm(), activity, log);
  jclass error = env->FindClass("java/lang/IllegalStateException");
  env->ThrowNew(error, "left over");
  opener.open("https://kinderwink.example/apps");
  EXPECT_FALSE(env->ExceptionCheck());
  EXPECT_EQ(takeStarted(), "android.intent.action.VIEW https://kinderwink.example/apps");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0],
            "A Java exception was pending before opening a link: java.lang.IllegalStateException: left over");
  env->DeleteLocalRef(error);
}

}  // namespace
