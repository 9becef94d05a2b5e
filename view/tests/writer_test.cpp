// The page writer: temporary files nobody else can name in advance or
// redirect, and pages with the mode the umask allows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "view/output/page_writer.h"
#include "view/tests/run_program.h"

namespace {

class PageWriter : public ::testing::Test {
  protected:
    void SetUp() override { dir = make_temp_dir("pellatro-view-writer"); }
    void TearDown() override { remove_tree(dir); }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    std::string dir;
};

struct planted_case {
    const char* name;
    const char* link_to;  // nullptr: a plain file at the name instead of a link
};

// Whatever already stands at the name, the open refuses it and changes nothing.
TEST_F(PageWriter, OpensOnlyANameThatIsFree) {
    const planted_case cases[] = {
        {"link to a file", "victim"},
        {"dangling link", "nowhere"},
        {"link to a folder", "."},
        {"plain file", nullptr},
    };
    for (const planted_case& c : cases) {
        TearDown();
        SetUp();
        write_text_file(path("victim"), "keep me");
        const std::string name = path("page.html.tmp-planted");
        if (c.link_to != nullptr) {
            ASSERT_EQ(symlink(c.link_to, name.c_str()), 0) << c.name;
        } else {
            write_text_file(name, "someone else's");
        }
        errno = 0;
        const int fd = open_new_file(name);
        EXPECT_EQ(fd, -1) << c.name;
        EXPECT_EQ(errno, EEXIST) << c.name;
        if (fd >= 0) close(fd);
        EXPECT_EQ(read_text_file(path("victim")), "keep me") << c.name;
        EXPECT_EQ(access(path("nowhere").c_str(), F_OK), -1) << c.name;
        if (c.link_to == nullptr) {
            EXPECT_EQ(read_text_file(name), "someone else's");
        }
    }
}

TEST_F(PageWriter, CreatesAFreeNameWithTheUmasksMode) {
    const mode_t saved = umask(027);
    const int fd = open_new_file(path("fresh"));
    umask(saved);
    ASSERT_GE(fd, 0);
    close(fd);
    struct stat st {};
    ASSERT_EQ(stat(path("fresh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(PageWriter, NamesTemporaryFilesUnguessably) {
    std::string a;
    std::string b;
    ASSERT_TRUE(temporary_name("out/page.html", a));
    ASSERT_TRUE(temporary_name("out/page.html", b));
    const std::string prefix = "out/page.html.tmp-";
    ASSERT_EQ(a.rfind(prefix, 0), 0u) << a;
    ASSERT_EQ(a.size(), prefix.size() + 16) << a;
    for (size_t i = prefix.size(); i < a.size(); ++i) {
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(a[i]))) << a;
    }
    EXPECT_NE(a, b);
}

// A link at the page's own name is replaced by the page, its target untouched.
TEST_F(PageWriter, ReplacesALinkAtThePageNameWithoutFollowingIt) {
    write_text_file(path("victim"), "keep me");
    ASSERT_EQ(symlink("victim", path("page.html").c_str()), 0);
    std::string error;
    ASSERT_TRUE(write_file_atomically(path("page.html"), "<html></html>\n", error)) << error;
    EXPECT_EQ(read_text_file(path("victim")), "keep me");
    struct stat st {};
    ASSERT_EQ(lstat(path("page.html").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(read_text_file(path("page.html")), "<html></html>\n");
    EXPECT_EQ(list_dir(dir), (std::vector<std::string>{"page.html", "victim"}));
}

}  // namespace
