#include "app/services/auth/email_auth_form_controller.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/async/completer.h"
#include "app/core/async/run_until_complete.h"
#include "app/core/async/spawn.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/platform/backend/backend_errors.h"

namespace tovra {
namespace {

namespace texts = email_auth_texts;

// The backend as the form sees it: records each request and answers with a chosen failure.
struct FakeBackend {
  std::vector<std::string> requests;
  std::exception_ptr failure;
  Completer<void>* hold = nullptr;

  Task<void> answer(std::string request) {
    requests.push_back(std::move(request));
    if (hold) co_await hold->future();
    if (failure) std::rethrow_exception(failure);
  }

  EmailAuthFormController::Backend backend() {
    FakeBackend* fake = this;
    EmailAuthFormController::Backend b;
    b.signIn = [fake](std::string email, std::string password) -> Task<void> {
      co_await fake->answer("sign in " + email + " " + password);
    };
    b.signUp = [fake](std::string email, std::string password, std::string redirectTo) -> Task<void> {
      co_await fake->answer("sign up " + email + " " + password + " " + redirectTo);
    };
    b.resetPassword = [fake](std::string email, std::string redirectTo) -> Task<void> {
      co_await fake->answer("reset " + email + " " + redirectTo);
    };
    return b;
  }
};

class EmailAuthFormTest : public ::testing::Test {
 protected:
  EmailAuthFormTest() {
    form->setListener({
        .changed = [this] { ++changes; },
        .failed = [this] { ++failures; },
        .modeSwitched = [this](bool signingIn) { switches.push_back(signingIn); },
    });
  }

  VirtualScheduler scheduler;
  ScopedScheduler scoped{scheduler};
  FakeBackend fake;
  int changes = 0, failures = 0, signUps = 0;
  std::shared_ptr<EmailAuthFormController> form =
      EmailAuthFormController::create(fake.backend(), "iotovradev://login-callback", [this] { ++signUps; });
  std::vector<bool> switches;
};

TEST(EmailAddress, PlausibleAddressesOnly) {
  const std::pair<const char*, bool> cases[] = {
      {"ada@example.com", true},    {" ada@example.com ", true}, {"a.b+c@mail.example.org", true},
      {"", false},                  {"ada", false},              {"ada@", false},
      {"@example.com", false},      {"ada@example", false},      {"ada@example.", false},
      {"ada@.com", false},          {"a da@example.com", false}, {"ada@@example.com", false},
      {"ada@exa..mple.com", false},
  };
  for (const auto& [address, valid] : cases) EXPECT_EQ(isValidEmailAddress(address), valid) << '"' << address << '"';
}

TEST_F(EmailAuthFormTest, NothingIsSentUntilBothFieldsPass) {
  runUntilComplete(form->submit("not-an-address", ""));
  EXPECT_EQ(form->state().emailError, texts::kInvalidEmail);
  EXPECT_EQ(form->state().passwordError, "Password is required");
  EXPECT_TRUE(fake.requests.empty());

  form->toggleSignInSignUp();
  runUntilComplete(form->submit("ada@example.com", "abcdef"));
  EXPECT_EQ(form->state().emailError, std::nullopt);
  EXPECT_EQ(form->state().passwordError, "Password must contain at least one uppercase letter");
  EXPECT_TRUE(fake.requests.empty());
}

TEST_F(EmailAuthFormTest, SendsTrimmedValuesWithTheRedirectAddress) {
  runUntilComplete(form->submit("  ada@example.com ", " abcdef "));
  form->toggleSignInSignUp();
  runUntilComplete(form->submit("ada@example.com\t", "Abc1!x"));
  EXPECT_EQ(fake.requests, (std::vector<std::string>{"sign in ada@example.com abcdef",
                                                     "sign up ada@example.com Abc1!x iotovradev://login-callback"}));
  EXPECT_EQ(signUps, 1);
  EXPECT_EQ(form->state().mode, EmailAuthMode::signUp);  // the form stays in sign-up mode
}

TEST_F(EmailAuthFormTest, FailuresShowTheBackendTextOrTheUnexpectedOne) {
  fake.failure = std::make_exception_ptr(AuthError("Invalid login credentials", 400));
  runUntilComplete(form->submit("ada@example.com", "abcdef"));
  ASSERT_TRUE(form->state().message);
  EXPECT_TRUE(form->state().message->isError);
  EXPECT_EQ(form->state().message->text, "Invalid login credentials");
  EXPECT_EQ(failures, 1);
  EXPECT_FALSE(form->state().busy);

  fake.failure = std::make_exception_ptr(std::runtime_error("Connection refused"));
  runUntilComplete(form->submit("ada@example.com", "abcdef"));
  EXPECT_EQ(form->state().message->text, "An unexpected error occurred: Connection refused");
  EXPECT_EQ(failures, 2);
}

TEST_F(EmailAuthFormTest, RecoverySendsTheMailAndReturnsToSignIn) {
  form->enterRecovery();
  ASSERT_EQ(form->state().mode, EmailAuthMode::recovery);
  runUntilComplete(form->submit("ada@example.com", ""));  // no password in this mode
  EXPECT_EQ(fake.requests, (std::vector<std::string>{"reset ada@example.com iotovradev://login-callback"}));
  EXPECT_EQ(form->state().mode, EmailAuthMode::signIn);
  ASSERT_TRUE(form->state().message);
  EXPECT_FALSE(form->state().message->isError);
  EXPECT_EQ(form->state().message->text, texts::kResetSent);

  // A failed recovery stays in recovery mode.
  form->enterRecovery();
  fake.failure = std::make_exception_ptr(AuthError("For security purposes, you can only request this once", 429));
  runUntilComplete(form->submit("ada@example.com", ""));
  EXPECT_EQ(form->state().mode, EmailAuthMode::recovery);
  EXPECT_TRUE(form->state().message->isError);
}

TEST_F(EmailAuthFormTest, ModesSwitchAsTheLinksAllow) {
  form->toggleSignInSignUp();
  form->enterRecovery();  // not from sign-up
  EXPECT_EQ(form->state().mode, EmailAuthMode::signUp);
  form->toggleSignInSignUp();
  form->enterRecovery();
  form->toggleSignInSignUp();  // no toggle in recovery
  EXPECT_EQ(form->state().mode, EmailAuthMode::recovery);
  form->leaveRecovery();
  EXPECT_EQ(form->state().mode, EmailAuthMode::signIn);
  EXPECT_EQ(switches, (std::vector<bool>{false, true}));
}

TEST_F(EmailAuthFormTest, PasswordIsCheckedByTheCurrentModeAsTyped) {
  form->passwordEdited("abcdef");
  EXPECT_EQ(form->state().passwordError, std::nullopt);
  form->toggleSignInSignUp();
  form->passwordEdited("abcdef");
  EXPECT_EQ(form->state().passwordError, "Password must contain at least one uppercase letter");
  form->passwordEdited("abcDE1!");
  EXPECT_EQ(form->state().passwordError, std::nullopt);
}

TEST_F(EmailAuthFormTest, ASecondSubmitWhileBusySendsNothing) {
  Completer<void> hold;
  fake.hold = &hold;
  spawn(form->submit("ada@example.com", "abcdef"), "test");
  EXPECT_TRUE(form->state().busy);
  runUntilComplete(form->submit("ada@example.com", "abcdef"));
  hold.complete();
  fake.hold = nullptr;
  for (int i = 0; i < 100 && form->state().busy; ++i) drainMainContext();
  EXPECT_FALSE(form->state().busy);
  EXPECT_EQ(fake.requests.size(), 1u);
}

TEST_F(EmailAuthFormTest, ARequestFinishesAfterTheFormIsGone) {
  Completer<void> hold;
  fake.hold = &hold;
  std::weak_ptr<EmailAuthFormController> weak = form;
  spawn(form->submit("ada@example.com", "abcdef"), "test");
  form->clearListener();
  form.reset();
  EXPECT_FALSE(weak.expired());  // the request keeps it
  hold.complete();
  fake.hold = nullptr;
  for (int i = 0; i < 100 && !weak.expired(); ++i) drainMainContext();
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(failures, 0);
}

TEST_F(EmailAuthFormTest, ASignUpIsFollowedUpEvenWhenTheFormIsGone) {
  form->toggleSignInSignUp();
  Completer<void> hold;
  fake.hold = &hold;
  spawn(form->submit("ada@example.com", "Abc1!x"), "test");
  form->clearListener();  // the screen was replaced while the request ran
  form.reset();
  hold.complete();
  fake.hold = nullptr;
  for (int i = 0; i < 100 && signUps == 0; ++i) drainMainContext();
  EXPECT_EQ(signUps, 1);
}

}  // namespace
}  // namespace tovra
