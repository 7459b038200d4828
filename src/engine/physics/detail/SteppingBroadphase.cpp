#include "engine/physics/detail/SteppingBroadphase.hpp"

#include <algorithm>
#include <utility>

namespace engine::physics_detail {

namespace {

// The stage lists are linked through btDbvtProxy::links: [0] the previous proxy, [1] the next.
void unlink(btDbvtProxy* proxy, btDbvtProxy*& list) {
    if (proxy->links[0]) {
        proxy->links[0]->links[1] = proxy->links[1];
    } else {
        list = proxy->links[1];
    }
    if (proxy->links[1]) proxy->links[1]->links[0] = proxy->links[0];
}

void pushFront(btDbvtProxy* proxy, btDbvtProxy*& list) {
    proxy->links[0] = nullptr;
    proxy->links[1] = list;
    if (list) list->links[0] = proxy;
    list = proxy;
}

/// Adds every pair of distinct leaves a tree walk meets to the pair cache (which asks the filter).
class PairAdder : public btDbvt::ICollide {
public:
    explicit PairAdder(btDbvtBroadphase& owner) : owner_(owner) {}

    void Process(const btDbvtNode* a, const btDbvtNode* b) override {
        if (a == b) return;
        auto* pa = static_cast<btDbvtProxy*>(a->data);
        auto* pb = static_cast<btDbvtProxy*>(b->data);
        if (pa->m_uniqueId > pb->m_uniqueId) std::swap(pa, pb);
        owner_.m_paircache->addOverlappingPair(pa, pb);
        ++owner_.m_newpairs;
    }

private:
    btDbvtBroadphase& owner_;
};

} // namespace

SteppingBroadphase::SteppingBroadphase() {
    // Boxes moved between steps (trigger placement, teleports, queries) only update the trees;
    // the pairs are searched once, in the step.
    m_deferedcollide = true;
}

bool SteppingBroadphase::settles(const btCollisionObject& object) {
    if (object.getCollisionFlags() & btCollisionObject::CF_KINEMATIC_OBJECT) return false;
    return object.isStaticObject() || !object.isActive();
}

void SteppingBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    collidePairs(dispatcher);
    performDeferredRemoval(dispatcher);
}

void SteppingBroadphase::collidePairs(btDispatcher* dispatcher) {
    m_sets[DYNAMIC_SET].optimizeIncremental(1 + (m_sets[DYNAMIC_SET].m_leaves * m_dupdates) / 100);
    if (m_fixedleft) {
        const int count = 1 + (m_sets[FIXED_SET].m_leaves * m_fupdates) / 100;
        m_sets[FIXED_SET].optimizeIncremental(count);
        m_fixedleft = std::max(0, m_fixedleft - count);
    }
    settleStage();
    PairAdder adder(*this);
    m_sets[DYNAMIC_SET].collideTTpersistentStack(m_sets[DYNAMIC_SET].m_root, m_sets[FIXED_SET].m_root, adder);
    m_sets[DYNAMIC_SET].collideTTpersistentStack(m_sets[DYNAMIC_SET].m_root, m_sets[DYNAMIC_SET].m_root,
                                                 adder);
    if (m_needcleanup) cleanUpPairs(dispatcher);
    ++m_pid;
    m_newpairs = 1;
    m_needcleanup = false;
    m_updates_ratio = m_updates_call > 0 ? static_cast<btScalar>(m_updates_done) / m_updates_call : 0;
    m_updates_done /= 2;
    m_updates_call /= 2;
}

void SteppingBroadphase::settleStage() {
    m_stageCurrent = (m_stageCurrent + 1) % STAGECOUNT;
    bool settled = false;
    // Proxies that do not settle stay in this stage's list, to be looked at again in STAGECOUNT steps.
    for (btDbvtProxy* proxy = m_stageRoots[m_stageCurrent]; proxy;) {
        btDbvtProxy* next = proxy->links[1];
        if (settles(*static_cast<const btCollisionObject*>(proxy->m_clientObject))) {
            unlink(proxy, m_stageRoots[m_stageCurrent]);
            pushFront(proxy, m_stageRoots[STAGECOUNT]);
            m_sets[DYNAMIC_SET].remove(proxy->leaf);
            proxy->leaf =
                m_sets[FIXED_SET].insert(btDbvtVolume::FromMM(proxy->m_aabbMin, proxy->m_aabbMax), proxy);
            proxy->stage = STAGECOUNT;
            settled = true;
        }
        proxy = next;
    }
    if (settled) {
        m_fixedleft = m_sets[FIXED_SET].m_leaves;
        m_needcleanup = true;
    }
}

void SteppingBroadphase::cleanUpPairs(btDispatcher* dispatcher) {
    btBroadphasePairArray& pairs = m_paircache->getOverlappingPairArray();
    if (pairs.size() == 0) return;
    int checks = std::min(pairs.size(), std::max(m_newpairs, (pairs.size() * m_cupdates) / 100));
    for (int i = 0; i < checks; ++i) {
        btBroadphasePair& pair = pairs[(m_cid + i) % pairs.size()];
        auto* a = static_cast<btDbvtProxy*>(pair.m_pProxy0);
        auto* b = static_cast<btDbvtProxy*>(pair.m_pProxy1);
        if (!Intersect(a->leaf->volume, b->leaf->volume)) {
            // The last pair takes the removed one's place: look at this slot again.
            m_paircache->removeOverlappingPair(a, b, dispatcher);
            --checks;
            --i;
        }
    }
    m_cid = pairs.size() > 0 ? (m_cid + checks) % pairs.size() : 0;
}

} // namespace engine::physics_detail
