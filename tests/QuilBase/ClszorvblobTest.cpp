/*
 * Pins the starting values of a record and how the second argument of SetData decides whether they
 * return when the content is replaced.
 */
#include "QuilBase/Clszorvblob.h"

#include <gtest/gtest.h>

using namespace quilbase;

TEST(Clszorvblob, NewAndResetRecords) {
    clsZorvBlob empty;
    EXPECT_EQ(empty.Id(), -1);
    EXPECT_EQ(empty.Type(), 0);
    EXPECT_EQ(empty.CryptCode(), 1);
    EXPECT_TRUE(empty.Data().IsEmpty());
    EXPECT_TRUE(empty.FileName().IsEmpty());

    clsZorvBlob blob(clsString("content"));
    EXPECT_EQ(blob.Data().View(), "content");
    EXPECT_EQ(blob.Id(), -1);

    // Each value differs from its default (-1, 0, 1), so a kept field can be told from a reset
    // one.
    blob.SetId(7);
    blob.SetType(2);
    blob.SetCryptCode(0);
    blob.SetFileName("a.pdf");
    blob.SetData("other", false);
    EXPECT_EQ(blob.Data().View(), "other");
    EXPECT_EQ(blob.Id(), 7);
    EXPECT_EQ(blob.Type(), 2);
    EXPECT_EQ(blob.CryptCode(), 0);

    // True resets the three numbers too, so any wanted afterwards must be set after this call.
    blob.SetData("third", true);
    EXPECT_EQ(blob.Data().View(), "third");
    EXPECT_EQ(blob.Id(), -1);
    EXPECT_EQ(blob.Type(), 0);
    EXPECT_EQ(blob.CryptCode(), 1);
    EXPECT_EQ(blob.FileName().View(), "a.pdf"); // the file name is not reset
}
