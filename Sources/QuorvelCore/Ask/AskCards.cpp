// The answers about one program: the card of a program the guide knows, and what the machine can prove about
// a running process the guide does not know.

#include "QuorvelCore/Ask/AskEngine.hpp"

#include "QuorvelCore/Ask/AskText.hpp"
#include "QuorvelCore/Guide/GuideOwner.hpp"
#include "QuorvelCore/Localization/Strings.hpp"

namespace quorvel {

namespace {

struct Safety {
    std::string sentence;
    AskAnswer::Badge badge;
};

Safety safetyOf(SafeToQuit safeToQuit)
{
    switch (safeToQuit) {
    case SafeToQuit::yes:
        return {tr("Yes, it's safe to quit."), AskAnswer::Badge::safe};
    case SafeToQuit::saveFirst:
        return {tr("Save your work first."), AskAnswer::Badge::saveFirst};
    case SafeToQuit::restarts:
        return {tr("Quitting it doesn't help: macOS starts it again."), AskAnswer::Badge::leaveRunning};
    case SafeToQuit::no:
        break;
    }
    return {tr("Don't quit it."), AskAnswer::Badge::leaveRunning};
}

bool holdsPlaceholder(const std::string& text)
{
    return text.find(GuideEntry::appPlaceholder) != std::string::npos;
}

std::string openingSentence(const GuideEntry& entry, const std::string& realName,
                            const std::optional<std::string>& partOf)
{
    // The guide's display name is often a label ("System log"), which reads wrongly as a noun inside a sentence:
    // it stands beside the process's own name instead.
    bool sameName = AskText::lowered(realName) == AskText::lowered(entry.displayName);
    if (sameName)
        return partOf ? trf("%@ is part of %@.", entry.displayName, *partOf) : trf("%@.", entry.displayName);
    return partOf ? trf("%@ (%@) is part of %@.", realName, entry.displayName, *partOf)
                  : trf("%@ (%@).", realName, entry.displayName);
}

} // namespace

AskAnswer AskEngine::card(const GuideEntry& entry, const std::string& realName,
                          const std::optional<std::string>& partOf, const std::string& live,
                          const std::optional<std::string>& bundlePath) const
{
    Safety safety = safetyOf(entry.safeToQuit);
    std::optional<std::string> partOfName = partOf;
    if (!partOfName && entry.belongsTo != entry.displayName && !holdsPlaceholder(entry.belongsTo))
        partOfName = guideOwner(entry);

    AskAnswer answer;
    answer.badge = safety.badge;
    // A program the system starts again has its own words for that in the guide; the general sentence would
    // say it twice.
    const bool restartSaid = entry.safeToQuit == SafeToQuit::restarts && !entry.quitEffect.empty();
    answer.text = AskText::sentences(
        {openingSentence(entry, realName, partOfName), entry.whatItDoes,
         AskText::sentences({restartSaid ? std::string() : safety.sentence, entry.quitEffect}), entry.advice, live});
    std::string owner = holdsPlaceholder(entry.belongsTo) ? entry.displayName : guideOwner(entry);
    answer.sources = {
        AskSource{AskSource::Guide{entry.id}, trf("%@ in the process guide", owner), bundlePath}};
    return answer;
}

std::optional<std::string> AskEngine::signatureSentence(const std::optional<std::string>& path) const
{
    if (!path)
        return std::nullopt;
    std::optional<TrustInfo> facts = trust_(*path);
    if (!facts)
        return std::nullopt;
    std::string sentence;
    switch (facts->kind) {
    case TrustInfo::Kind::apple:
        sentence = tr("It is made by Apple.");
        break;
    case TrustInfo::Kind::appStore:
    case TrustInfo::Kind::notarized:
    case TrustInfo::Kind::developerID:
        // Here a known publisher is the distribution whose signed packages installed the file; no one else
        // vouches for developers on this system.
        sentence = facts->signer ? trf("It is signed by %@, a publisher this system trusts.", *facts->signer)
                                 : tr("It is signed by a publisher this system trusts.");
        break;
    case TrustInfo::Kind::adHoc:
    case TrustInfo::Kind::unsigned_:
        sentence = tr("It isn't signed by an identified developer.");
        break;
    case TrustInfo::Kind::unknown:
        break;
    }
    if (facts->oddLocation)
        sentence = AskText::sentences({sentence, tr("It runs from an unusual place for a program.")});
    return sentence;
}

AskAnswer AskEngine::unknown(const std::string& name, const std::optional<std::string>& path,
                             const AppGroup& owner, const std::string& live, bool ownedByRoot) const
{
    AskAnswer answer;
    std::string safety;
    bool ownerIsApp = owner.kind == AppGroup::Kind::app;
    if (ownedByRoot || owner.isSystemRow()) {
        safety = tr("Safe to quit? Not sure. Leave it running.");
        answer.badge = AskAnswer::Badge::leaveRunning;
    } else if (ownerIsApp) {
        safety = trf("Quitting it quits part of %@; save your work in %@ first.", owner.name, owner.name);
        answer.badge = AskAnswer::Badge::saveFirst;
    } else {
        safety = tr("Safe to quit? Not sure. Quit it only if you know what it is.");
        answer.badge = AskAnswer::Badge::leaveRunning;
    }
    answer.text = AskText::sentences({
        trf("We don't have a plain-English description of %@ yet, so here is what this Mac can prove.", name),
        signatureSentence(path).value_or(""),
        ownerIsApp ? trf("It belongs to %@.", owner.name) : std::string(),
        live,
        safety,
    });
    answer.sources = {AskSource{AskSource::Now{}, trf("%@, right now", name),
                                ownerIsApp ? owner.bundlePath : std::nullopt}};
    return answer;
}

} // namespace quorvel
