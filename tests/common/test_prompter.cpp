#include "ScriptedPrompter.h"

#include <gtest/gtest.h>

TEST(ScriptedPrompter, AnswersQuestionsInOrderAndRecordsEveryText)
{
    ScriptedPrompter p;
    p.answer(PromptAnswer::No).answer(PromptAnswer::Yes);
    p.inform(QStringLiteral("solo un avviso"));
    EXPECT_FALSE(p.confirm(QStringLiteral("prima?")));
    EXPECT_TRUE(p.confirm(QStringLiteral("seconda?")));
    EXPECT_EQ(p.texts(), (QStringList{QStringLiteral("solo un avviso"), QStringLiteral("prima?"),
                                      QStringLiteral("seconda?")}));
    EXPECT_EQ(p.pending(), 0);
}

TEST(ScriptedPrompter, AnUnscriptedQuestionFailsLoudly)
{
    ScriptedPrompter p;
    EXPECT_THROW(p.confirm(QStringLiteral("chiudere?")), UnscriptedPrompt);
    p.reply(QVariant());
    EXPECT_FALSE(p.input(QStringLiteral("nome"), QString()).has_value());
}
