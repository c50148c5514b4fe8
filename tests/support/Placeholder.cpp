// Keeps the test support library non-empty while the harness grows.
namespace fizzlark_test_support {
int placeholder = 0;
}
