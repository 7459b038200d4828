/*
 * Turns a DrawList into OpenGL calls, on desktop 3.3 core or ES 3.0. One draw() first frees GL
 * objects whose resources are gone, then paints the sky, solid meshes, blended trails, sprites and
 * texts, and last the full-screen overlays. Meshes and textures are copied to the GPU on first use
 * and again when their version number changes, so drawing code just asks upload() for the current
 * copy. Trails, sprites, texts and overlays share one vertex list that the build functions fill
 * and flushSprites() draws and empties. A current GL context is needed from construction to
 * destruction.
 */
#include "engine/render/GlBackend.hpp"

// The mobile build compiles against the GLES 3.0 headers alone, so a desktop-only call does not
// build; the desktop build loads either kind of context's functions through epoxy.
#ifdef VELKOR_GLES
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
#include <stb_easy_font.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <utility>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/GlShaders.hpp"

namespace engine {

namespace {

#ifdef VELKOR_GLES
constexpr bool kGlesBuild = true;
#else
constexpr bool kGlesBuild = false;
#endif

// A linked shader program with its uniform locations, looked up by name once and remembered. An id
// of 0 means linking failed.
struct Program {
    GLuint id = 0;
    std::unordered_map<std::string, GLint> locations;
    GLint at(const char* name) {
        auto it = locations.find(name);
        if (it != locations.end()) return it->second;
        GLint loc = glGetUniformLocation(id, name);
        // A name the program lacks gives -1, which is remembered too; glUniform calls ignore
        // location -1.
        locations.emplace(name, loc);
        return loc;
    }
};

// GPU copy of one Mesh. `version` is the Mesh version last uploaded, and `center` and `radius` are
// its bounding sphere in the mesh's own space, before any model matrix.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    std::uint64_t version = 0;
    glm::vec3 center{0};
    float radius = 0;
    std::vector<Mesh::Chunk> chunks;
    float chunkDetailDistance = 0;
};

struct GpuTexture {
    GLuint texture = 0, fbo = 0, depth = 0;
    std::uint64_t version = 0;
    int width = 0, height = 0;
};

/// Vertex of sprites, trails, texts and overlays.
struct SpriteVertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::vec4 color;
};

// One instance's share of the instance buffer, 80 bytes: four matrix columns of 16 bytes for
// attributes 4 to 7, then the colour for attribute 8. drawMeshes computes its offsets from this
// layout.
struct InstanceData {
    glm::mat4 model;
    glm::vec4 color;
};

GLuint compile(GLenum kind, const std::string& source, std::string& error) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint okFlag = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &okFlag);
    if (!okFlag) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error += std::string("shader compile failed: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The header goes in front of the source because GLSL wants #version before anything else. On
// failure the returned program has id 0 and `error` is no longer empty, which is what ok() and
// draw() test.
Program link(const std::string& header, const char* vertex, const char* fragment, std::string& error) {
    Program program;
    GLuint vs = compile(GL_VERTEX_SHADER, header + vertex, error);
    GLuint fs = compile(GL_FRAGMENT_SHADER, header + fragment, error);
    if (!vs || !fs) return program;
    program.id = glCreateProgram();
    glAttachShader(program.id, vs);
    glAttachShader(program.id, fs);
    glLinkProgram(program.id);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint okFlag = 0;
    glGetProgramiv(program.id, GL_LINK_STATUS, &okFlag);
    if (!okFlag) {
        char log[2048] = {};
        glGetProgramInfoLog(program.id, sizeof log, nullptr, log);
        error += std::string("shader link failed: ") + log;
        glDeleteProgram(program.id);
        program.id = 0;
    }
    return program;
}

/// Planes of the view volume (inward normals) for sphere culling.
std::array<glm::vec4, 6> frustumPlanes(const glm::mat4& m) {
    std::array<glm::vec4, 6> planes;
    // glm stores columns, so m[c][r] picks row r. A point is inside when -w <= x <= w, and w + x
    // >= 0 is the plane r3 + r0; the other five follow the same way for x, y and z.
    glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    // Scaled to unit normals, so that a plane's dot product is a distance in world units and can
    // be compared with a sphere's radius.
    for (glm::vec4& p : planes) p /= glm::length(glm::vec3(p));
    return planes;
}

/// What decides a material's draw state apart from its colour.
std::pair<const Texture*, int> lookKey(const Material& m) {
    // The flags pack into one int: unlit with fog is 1 | 8 = 9. A new field that changes draw
    // state has to be added here, or drawMeshes would batch materials that differ in it.
    return {m.texture.get(),
            (m.unlit ? 1 : 0) | (m.alphaCutout ? 2 : 0) | (m.doubleSided ? 4 : 0) | (m.fog ? 8 : 0)};
}

// Rejects a sphere only when it lies wholly behind one plane. Near the corners of the view a
// sphere outside may still pass, which costs a draw but hides nothing.
bool sphereVisible(const std::array<glm::vec4, 6>& planes, glm::vec3 c, float r) {
    for (const glm::vec4& p : planes)
        if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
    return true;
}

Image softDiscImage() {
    const int size = 64;
    Image image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
            float d = std::sqrt(dx * dx + dy * dy);
            float a = std::clamp(1.0f - d, 0.0f, 1.0f);
            // A smoothstep fade: halfway out, a = 0.5 gives 0.25 * 2 = 0.5, and the slope is flat
            // at the centre and the rim, so no hard edge shows. The image's corners lie beyond d =
            // 1 and are clear.
            image.setPixel(x, y, glm::vec4(1, 1, 1, a * a * (3 - 2 * a)));
        }
    return image;
}

// Appends two triangles, corners 0 1 2 and 0 2 3, so the corners must go round the quad in order.
// Each corner has its own colour, which lets trails fade along their length.
void pushQuad(std::vector<SpriteVertex>& out, const glm::vec3 corners[4], const glm::vec2 uvs[4],
              glm::vec4 c0, glm::vec4 c1, glm::vec4 c2, glm::vec4 c3) {
    const glm::vec4 colors[4] = {c0, c1, c2, c3};
    for (int k : {0, 1, 2, 0, 2, 3}) out.push_back({corners[k], uvs[k], colors[k]});
}

} // namespace

// Holds the GL state behind GlBackend: programs, buffers and the uploaded copies of meshes and
// textures.
struct GlBackend::Impl {
    bool gles;
    std::string error;
    Program mesh, sky, sprite;
    GLuint emptyVao = 0, spriteVao = 0, spriteVbo = 0, instanceVbo = 0;
    // Keyed by gpuId(). Entries stay at the same address while others are added, so drawMeshes can
    // keep pointers to them while it uploads more.
    std::unordered_map<std::uint64_t, GpuMesh> meshes;
    std::unordered_map<std::uint64_t, GpuTexture> textures;
    std::shared_ptr<Texture> white, softDisc;
    int drawCalls = 0;
    std::vector<InstanceData> instances;
    std::vector<SpriteVertex> spriteVertices;

    // The GLES build's renderer knows no other kind of context.
    explicit Impl(bool useGles) : gles(useGles || kGlesBuild) {
        std::string header = gles ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
        mesh = link(header, shaders::meshVertex, shaders::meshFragment, error);
        sky = link(header, shaders::skyVertex, shaders::skyFragment, error);
        sprite = link(header, shaders::spriteVertex, shaders::spriteFragment, error);
        glGenVertexArrays(1, &emptyVao);
        glGenVertexArrays(1, &spriteVao);
        glGenBuffers(1, &spriteVbo);
        glGenBuffers(1, &instanceVbo);
        glBindVertexArray(spriteVao);
        glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                              (void*)offsetof(SpriteVertex, position));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                              (void*)offsetof(SpriteVertex, uv));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                              (void*)offsetof(SpriteVertex, color));
        glBindVertexArray(0);
        white = Texture::solid(glm::vec4(1));
        softDisc = std::make_shared<Texture>(softDiscImage(), false);
    }

    // Deletes GL objects, so the context they were made in must still be current.
    ~Impl() {
        for (auto& [id, m] : meshes) freeMesh(m);
        for (auto& [id, t] : textures) freeTexture(t);
        for (Program* p : {&mesh, &sky, &sprite})
            if (p->id) glDeleteProgram(p->id);
        glDeleteVertexArrays(1, &emptyVao);
        glDeleteVertexArrays(1, &spriteVao);
        glDeleteBuffers(1, &spriteVbo);
        glDeleteBuffers(1, &instanceVbo);
    }

    static void freeMesh(GpuMesh& m) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    static void freeTexture(GpuTexture& t) {
        if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
        if (t.depth) glDeleteRenderbuffers(1, &t.depth);
        glDeleteTextures(1, &t.texture);
    }

    // Frees the GL copies of resources that have gone away. An id does not tell its kind, so both
    // maps are searched, and ids have to be unique across meshes and textures. It runs at the
    // start of draw(), before any pointer into the maps is taken.
    void releaseDestroyed() {
        for (std::uint64_t id : GpuResource::takeReleased()) {
            if (auto it = meshes.find(id); it != meshes.end()) {
                freeMesh(it->second);
                meshes.erase(it);
            }
            if (auto it = textures.find(id); it != textures.end()) {
                freeTexture(it->second);
                textures.erase(it);
            }
        }
    }

    GpuMesh& upload(const Mesh& m) {
        GpuMesh& g = meshes[m.gpuId()];
        if (g.version == m.version()) return g;
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
        }
        std::vector<float> data;
        data.reserve(m.positions.size() * 12);
        glm::vec3 lo(0), hi(0);
        for (std::size_t i = 0; i < m.positions.size(); ++i) {
            glm::vec3 p = m.positions[i];
            // Meshes may lack some per-vertex data: missing normals point up, missing colours are
            // white and missing uvs are 0.
            glm::vec3 n = i < m.normals.size() ? m.normals[i] : glm::vec3(0, 1, 0);
            glm::vec4 c = i < m.colors.size() ? m.colors[i] : glm::vec4(1);
            glm::vec2 t = i < m.uvs.size() ? m.uvs[i] : glm::vec2(0);
            data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b, c.a, t.x, t.y});
            lo = i ? glm::min(lo, p) : p;
            hi = i ? glm::max(hi, p) : p;
        }
        g.center = (lo + hi) * 0.5f;
        // Half the box's diagonal: a 2 x 2 x 1 box has diagonal 3 and radius 1.5. The sphere may
        // be looser than needed but holds every vertex.
        g.radius = glm::length(hi - lo) * 0.5f;
        std::vector<std::uint32_t> indices;
        indices.reserve(m.indices.size());
        // Copies whole triangles only. A triangle naming a vertex that does not exist is dropped,
        // since the GPU would otherwise read past the vertex data; one or two leftover indices are
        // ignored.
        for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3)
            if (m.indices[i] < m.positions.size() && m.indices[i + 1] < m.positions.size() &&
                m.indices[i + 2] < m.positions.size())
                indices.insert(indices.end(), {m.indices[i], m.indices[i + 1], m.indices[i + 2]});
        g.indexCount = static_cast<GLsizei>(indices.size());
        g.chunks.clear();
        g.chunkDetailDistance = m.chunkDetailDistance;
        // Chunks give ranges in the original index list. Once a triangle was dropped those ranges
        // no longer line up, so the mesh is drawn whole instead.
        if (indices.size() == m.indices.size())
            for (const Mesh::Chunk& c : m.chunks) {
                auto fits = [&](std::uint32_t first, std::uint32_t count) {
                    // Widened first, as the sum of two 32-bit numbers could wrap round and seem to
                    // fit.
                    return std::size_t(first) + count <= indices.size();
                };
                if (c.indexCount > 0 && fits(c.firstIndex, c.indexCount) &&
                    fits(c.coarseFirst[0], c.coarseCount[0]) && fits(c.coarseFirst[1], c.coarseCount[1]))
                    g.chunks.push_back(c);
            }
        // The array object records the index buffer bound while it is itself bound, so it is bound
        // first and released only at the end.
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, data.size() * sizeof(float), data.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(std::uint32_t), indices.data(),
                     GL_STATIC_DRAW);
        const GLsizei stride = 12 * sizeof(float);
        const int sizes[4] = {3, 3, 4, 2};
        std::size_t offset = 0;
        for (int a = 0; a < 4; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, (void*)(offset * sizeof(float)));
            offset += sizes[a];
        }
        // Attributes 4 to 8 step once per instance. Their pointers are set by drawMeshes for each
        // group, as they lie in the shared instance buffer.
        for (int a = 4; a <= 8; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        glBindVertexArray(0);
        g.version = m.version();
        return g;
    }

    // Leaves the texture bound on the active unit only when it had to upload; callers that want it
    // bound use bindTexture.
    GpuTexture& upload(const Texture& t) {
        GpuTexture& g = textures[t.gpuId()];
        if (g.version == t.version()) return g;
        if (!g.texture) glGenTextures(1, &g.texture);
        glBindTexture(GL_TEXTURE_2D, g.texture);
        GLint wrap = t.repeat() ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        g.width = std::max(t.width(), 1);
        g.height = std::max(t.height(), 1);
        if (t.isRenderTarget()) {
            // No mipmaps are made for a render target, and a mipmap filter would then leave the
            // texture incomplete for sampling.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, g.width, g.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         nullptr);
            if (!g.fbo) {
                glGenFramebuffers(1, &g.fbo);
                glGenRenderbuffers(1, &g.depth);
            }
            glBindRenderbuffer(GL_RENDERBUFFER, g.depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, g.width, g.height);
            glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.texture, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.depth);
            // Ends with the window's framebuffer bound. Whoever draws into the target has to bind
            // it after this call, as draw() does.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        } else {
            // Flip rows: images are stored top row first, GL samples row 0 at v = 0.
            const Image& img = t.image();
            std::vector<std::uint8_t> rows(static_cast<std::size_t>(g.width) * g.height * 4, 255);
            // With 4 rows, GL row 0 takes image row 3 and GL row 3 takes image row 0. An image
            // without pixels stays white.
            if (!img.empty())
                for (int y = 0; y < g.height; ++y)
                    std::copy_n(&img.rgba[static_cast<std::size_t>(g.height - 1 - y) * g.width * 4],
                                g.width * 4, &rows[static_cast<std::size_t>(y) * g.width * 4]);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, g.width, g.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         rows.data());
            glGenerateMipmap(GL_TEXTURE_2D);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        }
        g.version = t.version();
        return g;
    }

    void bindTexture(const Texture* t) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, upload(t ? *t : *white).texture);
    }

    void setFog(Program& p, const DrawList& list) {
        const RenderSettings& s = list.settings;
        glUniform3fv(p.at("uCameraPosition"), 1, glm::value_ptr(list.view.position));
        glUniform3f(p.at("uFogColor"), s.fogColor.r, s.fogColor.g, s.fogColor.b);
        glUniform2f(p.at("uFogRange"), s.fogStart, s.fogEnd);
        // Set for the whole list; drawMeshes and flushSprites override uFogAmount afterwards where
        // a material or a pass has no fog.
        glUniform1f(p.at("uFogAmount"), s.fog ? 1.0f : 0.0f);
    }

    void drawSky(const DrawList& list, const glm::mat4& viewProj) {
        const RenderSettings& s = list.settings;
        // With fog on, the horizon takes the fog colour, so distant fogged ground can meet the sky
        // without a visible edge.
        glm::vec3 horizon = s.fog ? glm::vec3(s.fogColor) : glm::vec3(s.skyHorizon);
        // The sun's brightness dims the zenith down to a quarter at most: intensity 0.5 gives 0.25
        // + 0.375 = 0.625 of the colour. Without a sun the sky keeps full brightness.
        float light = list.hasSun ? std::clamp(list.sunIntensity, 0.0f, 1.0f) : 1.0f;
        glm::vec3 zenith = glm::vec3(s.skyZenith) * (0.25f + 0.75f * light);
        glUseProgram(sky.id);
        glUniformMatrix4fv(sky.at("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(glm::inverse(viewProj)));
        glUniform3fv(sky.at("uZenith"), 1, glm::value_ptr(zenith));
        glUniform3fv(sky.at("uHorizon"), 1, glm::value_ptr(horizon));
        glUniform3fv(sky.at("uToSun"), 1, glm::value_ptr(-list.sunDirection));
        glUniform3fv(sky.at("uSunColor"), 1, glm::value_ptr(glm::vec3(list.sunColor) * light));
        glUniform1f(sky.at("uSunDisc"), list.hasSun && s.sunDisc ? 1.0f : 0.0f);
        // A core profile needs a bound array object even when there are no attributes to read. The
        // vertex shader has only the vertex number to place the three corners.
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++drawCalls;
    }

    void drawMeshes(const DrawList& list, const glm::mat4& viewProj) {
        auto planes = frustumPlanes(viewProj);
        struct Visible {
            const DrawList::MeshItem* item;
            GpuMesh* gpu;
        };
        std::vector<Visible> visible;
        visible.reserve(list.meshes.size());
        for (const DrawList::MeshItem& item : list.meshes) {
            if (!item.mesh || !item.material || item.mesh->indices.empty()) continue;
            GpuMesh& g = upload(*item.mesh);
            glm::vec3 c = glm::vec3(item.model * glm::vec4(g.center, 1));
            // The largest axis scale keeps the sphere big enough under uneven scaling: radius 2
            // with scales 1, 3, 1 becomes 6.
            float scale =
                std::max({glm::length(glm::vec3(item.model[0])), glm::length(glm::vec3(item.model[1])),
                          glm::length(glm::vec3(item.model[2]))});
            if (!sphereVisible(planes, c, g.radius * scale)) continue;
            visible.push_back({&item, &g});
        }
        // One instanced call per mesh and look: materials that differ only in colour share a call
        // (the colour travels with each instance).
        std::sort(visible.begin(), visible.end(), [](const Visible& a, const Visible& b) {
            auto ka = lookKey(*a.item->material), kb = lookKey(*b.item->material);
            if (ka != kb) return ka < kb;
            return a.item->mesh < b.item->mesh;
        });
        instances.clear();
        // Filled in sorted order, so a group's instances lie side by side and visible[i] matches
        // instances[i].
        for (const Visible& v : visible) instances.push_back({v.item->model, v.item->material->color});
        if (instances.empty()) return;
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, instances.size() * sizeof(InstanceData), instances.data(),
                     GL_STREAM_DRAW);

        glUseProgram(mesh.id);
        glUniformMatrix4fv(mesh.at("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        glm::vec3 sun = list.hasSun ? glm::vec3(list.sunColor) * list.sunIntensity : glm::vec3(0);
        glUniform3fv(mesh.at("uSunDirection"), 1, glm::value_ptr(list.sunDirection));
        glUniform3fv(mesh.at("uSunColor"), 1, glm::value_ptr(sun));
        glUniform3fv(mesh.at("uAmbient"), 1, glm::value_ptr(glm::vec3(list.settings.ambientLight)));
        glUniform1i(mesh.at("uTexture"), 0);
        setFog(mesh, list);
        const Material* boundMaterial = nullptr;
        for (std::size_t start = 0; start < visible.size();) {
            std::size_t end = start + 1;
            while (end < visible.size() &&
                   lookKey(*visible[end].item->material) == lookKey(*visible[start].item->material) &&
                   visible[end].item->mesh == visible[start].item->mesh)
                ++end;
            const Material* mat = visible[start].item->material;
            if (!boundMaterial || lookKey(*mat) != lookKey(*boundMaterial)) {
                bindTexture(mat->texture.get());
                glUniform1f(mesh.at("uUnlit"), mat->unlit ? 1.0f : 0.0f);
                glUniform1f(mesh.at("uCutout"), mat->alphaCutout ? 1.0f : 0.0f);
                glUniform1f(mesh.at("uFogAmount"), list.settings.fog && mat->fog ? 1.0f : 0.0f);
                if (mat->doubleSided)
                    glDisable(GL_CULL_FACE);
                else
                    glEnable(GL_CULL_FACE);
                boundMaterial = mat;
            }
            GpuMesh& g = *visible[start].gpu;
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
            // Neither GL 3.3 nor ES 3.0 can start drawing at a later instance, so the pointers are
            // moved instead: a group starting at instance 3 begins 240 bytes in.
            std::size_t base = start * sizeof(InstanceData);
            for (int col = 0; col < 4; ++col)
                glVertexAttribPointer(4 + col, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                      (void*)(base + col * sizeof(glm::vec4)));
            glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                  (void*)(base + offsetof(InstanceData, color)));
            // Chunk culling needs a single model matrix, so only a group of one uses it. Its plain
            // draw calls read the first instance at the shifted pointers.
            if (end - start == 1 && !g.chunks.empty())
                drawVisibleChunks(g, visible[start].item->model, planes, list.view.position);
            else
                glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr,
                                        static_cast<GLsizei>(end - start));
            ++drawCalls;
            start = end;
        }
        // The last group may have been double-sided and left culling off.
        glEnable(GL_CULL_FACE);
        glBindVertexArray(0);
    }

    std::vector<GLsizei> chunkCounts;
    std::vector<const void*> chunkOffsets;

    // Draws the parts of one mesh that are in view, each at a detail level chosen by distance.
    // Expects the mesh's array object, the program and the instance pointers to be set, as
    // drawMeshes leaves them.
    void drawVisibleChunks(const GpuMesh& g, const glm::mat4& model, const std::array<glm::vec4, 6>& planes,
                           glm::vec3 eye) {
        float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                glm::length(glm::vec3(model[2]))});
        chunkCounts.clear();
        chunkOffsets.clear();
        for (const Mesh::Chunk& c : g.chunks) {
            glm::vec3 centre = glm::vec3(model * glm::vec4(c.center, 1));
            float radius = c.radius * scale;
            if (!sphereVisible(planes, centre, radius)) continue;
            std::uint32_t first = c.firstIndex, count = c.indexCount;
            if (g.chunkDetailDistance > 0) {
                // Measured to the near side of the chunk's sphere, and negative when the eye is
                // inside. With a detail distance of 100, 80 gives level 0, 200 gives level 1 and
                // 250 or more gives level 2. A chunk without that coarse level keeps full detail.
                float d = glm::length(centre - eye) - radius;
                int level = d < g.chunkDetailDistance ? 0 : (d < 2.5f * g.chunkDetailDistance ? 1 : 2);
                if (level > 0 && c.coarseCount[level - 1] > 0) {
                    first = c.coarseFirst[level - 1];
                    count = c.coarseCount[level - 1];
                }
            }
            // Runs that follow each other in the index list merge into one.
            const void* offset = reinterpret_cast<const void*>(std::uintptr_t(first) * sizeof(std::uint32_t));
            // For example, a run of 300 indices from 0 ends at byte 1200, so a next run starting
            // at index 300 is added to it.
            if (!chunkCounts.empty() && reinterpret_cast<std::uintptr_t>(chunkOffsets.back()) +
                                                chunkCounts.back() * sizeof(std::uint32_t) ==
                                            reinterpret_cast<std::uintptr_t>(offset)) {
                chunkCounts.back() += static_cast<GLsizei>(count);
                continue;
            }
            chunkCounts.push_back(static_cast<GLsizei>(count));
            chunkOffsets.push_back(offset);
        }
        if (chunkCounts.empty()) return;
#ifndef VELKOR_GLES
        // ES 3.0 has no glMultiDrawElements. The desktop build can hold an ES context as well, so
        // this is tested at run time too.
        if (!gles) {
            glMultiDrawElements(GL_TRIANGLES, chunkCounts.data(), GL_UNSIGNED_INT, chunkOffsets.data(),
                                static_cast<GLsizei>(chunkCounts.size()));
            return;
        }
#endif
        for (std::size_t i = 0; i < chunkCounts.size(); ++i)
            glDrawElements(GL_TRIANGLES, chunkCounts[i], GL_UNSIGNED_INT, chunkOffsets[i]);
    }

    // Appends camera-facing quads to spriteVertices. Sorting matters for alpha blending, where far
    // sprites must be laid down before near ones; additive light adds up the same in any order.
    void buildSprites(const std::vector<DrawList::Sprite>& sprites, const DrawList& list,
                      bool sortBackToFront) {
        glm::vec3 right = list.view.rotation * glm::vec3(1, 0, 0);
        glm::vec3 up = list.view.rotation * glm::vec3(0, 1, 0);
        glm::vec3 forward = list.view.rotation * glm::vec3(0, 0, 1);
        std::vector<const DrawList::Sprite*> order;
        order.reserve(sprites.size());
        // A sprite stays while its centre is less than its size behind the eye: at size 2, one 1.5
        // units behind is kept and one 3 behind is dropped.
        for (const auto& s : sprites)
            if (glm::dot(s.position - list.view.position, forward) > -s.size) order.push_back(&s);
        if (sortBackToFront)
            std::sort(order.begin(), order.end(), [&](const DrawList::Sprite* a, const DrawList::Sprite* b) {
                return glm::dot(a->position - list.view.position, forward) >
                       glm::dot(b->position - list.view.position, forward);
            });
        const glm::vec2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (const DrawList::Sprite* s : order) {
            float a = glm::radians(s->rotationDeg);
            glm::vec3 r = (right * std::cos(a) + up * std::sin(a)) * s->size;
            glm::vec3 u = (up * std::cos(a) - right * std::sin(a)) * s->size;
            const glm::vec3 corners[4] = {s->position - r - u, s->position - r + u, s->position + r + u,
                                          s->position + r - u};
            pushQuad(spriteVertices, corners, uvs, s->color, s->color, s->color, s->color);
        }
    }

    void buildTrails(const DrawList& list) {
        const glm::vec2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (const DrawList::Trail& trail : list.trails) {
            for (std::size_t i = 0; i + 1 < trail.points.size(); ++i) {
                glm::vec3 a = trail.points[i], b = trail.points[i + 1];
                glm::vec3 along = b - a;
                if (glm::dot(along, along) < 1e-12f) continue;
                // At right angles to the segment and to the line of sight, which makes the ribbon
                // show its full width. It shrinks to zero when the segment points straight at the
                // eye, and such a segment is left out.
                glm::vec3 side = glm::cross(along, list.view.position - a);
                float len = glm::length(side);
                if (len < 1e-9f) continue;
                side /= len;
                float ta = i < trail.age.size() ? trail.age[i] : 0,
                      tb = i + 1 < trail.age.size() ? trail.age[i + 1] : 0;
                // Half the width, since it is laid off to both sides: going from 0.4 to 0, at age
                // 0.5 the width is 0.2 and wa is 0.1.
                float wa = glm::mix(trail.startWidth, trail.endWidth, ta) * 0.5f;
                float wb = glm::mix(trail.startWidth, trail.endWidth, tb) * 0.5f;
                glm::vec4 ca = glm::mix(trail.startColor, trail.endColor, ta);
                glm::vec4 cb = glm::mix(trail.startColor, trail.endColor, tb);
                const glm::vec3 corners[4] = {a - side * wa, a + side * wa, b + side * wb, b - side * wb};
                pushQuad(spriteVertices, corners, uvs, ca, ca, cb, cb);
            }
        }
    }

    void buildTexts(const DrawList& list) {
        glm::vec3 right = list.view.rotation * glm::vec3(1, 0, 0);
        glm::vec3 up = list.view.rotation * glm::vec3(0, 1, 0);
        // Room for 1024 quads of 64 bytes. stb_easy_font stops adding quads when the buffer is
        // full, so a longer text loses its end.
        static std::vector<char> buffer(64 * 1024);
        const glm::vec2 uv(0.5f, 0.5f);
        const glm::vec2 uvs[4] = {uv, uv, uv, uv};
        for (const DrawList::Text& text : list.texts) {
            if (text.text.empty()) continue;
            std::string copy = text.text;
            int width = stb_easy_font_width(copy.data());
            int height = stb_easy_font_height(copy.data());
            int quads = stb_easy_font_print(0, 0, copy.data(), nullptr, buffer.data(),
                                            static_cast<int>(buffer.size()));
            // The font's capitals are 7 units tall; centre the block on the label's position.
            float scale = text.height / 7.0f;
            // Font units to world: x and y are measured from the block's middle, and y is flipped
            // because the font counts downwards. A height of 1.4 gives scale 0.2, so 7 units make
            // 1.4.
            auto toWorld = [&](float x, float y) {
                return text.position + right * ((x - width * 0.5f) * scale) +
                       up * ((height * 0.5f - y) * scale);
            };
            for (int q = 0; q < quads; ++q) {
                const float* v = reinterpret_cast<const float*>(buffer.data() + q * 64);
                // Each vertex is x, y, z and four colour bytes (16 bytes).
                glm::vec3 corners[4];
                for (int k = 0; k < 4; ++k) corners[k] = toWorld(v[k * 4], v[k * 4 + 1]);
                pushQuad(spriteVertices, corners, uvs, text.color, text.color, text.color, text.color);
            }
        }
    }

    // Draws the collected vertices with one texture and blend mode, then empties the list. Each
    // pass must be flushed before the next is built, or its vertices would get the next pass's
    // texture.
    void flushSprites(const DrawList& list, const glm::mat4& viewProj, const Texture* texture, bool additive,
                      bool fog) {
        if (spriteVertices.empty()) return;
        glUseProgram(sprite.id);
        glUniformMatrix4fv(sprite.at("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform1i(sprite.at("uTexture"), 0);
        setFog(sprite, list);
        if (!fog) glUniform1f(sprite.at("uFogAmount"), 0.0f);
        glUniform1f(sprite.at("uAdditive"), additive ? 1.0f : 0.0f);
        bindTexture(texture);
        glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(spriteVao);
        glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
        glBufferData(GL_ARRAY_BUFFER, spriteVertices.size() * sizeof(SpriteVertex), spriteVertices.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(spriteVertices.size()));
        ++drawCalls;
        glBindVertexArray(0);
        spriteVertices.clear();
    }

    void drawOverlays(const DrawList& list) {
        // Corners in clip space, which the identity matrix below leaves as they are: the quad
        // covers the whole view.
        const glm::vec3 corners[4] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
        const glm::vec2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        DrawList flat;
        flat.settings.fog = false;
        // Flushed one by one to keep their order and because each may have its own texture. A
        // fully clear one is skipped.
        for (const DrawList::Overlay& o : list.overlays) {
            if (o.color.a <= 0) continue;
            pushQuad(spriteVertices, corners, uvs, o.color, o.color, o.color, o.color);
            flushSprites(flat, glm::mat4(1), o.texture, false, false);
        }
    }

    // A null `target` draws into the window. The view's width and height set the viewport, so they
    // have to match the target's size.
    void draw(const DrawList& list, const RenderTexture* target) {
        if (!error.empty()) return;
        releaseDestroyed();
        // Comes before the binding below, because upload() may leave the window's framebuffer
        // bound.
        GLuint fbo = target ? upload(*target).fbo : 0;
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, list.view.width, list.view.height);
        glm::mat4 viewProj = viewProjectionMatrix(list.view);

        glDepthMask(GL_TRUE);
        glClearColor(list.background.r, list.background.g, list.background.b, list.background.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_BLEND);
        // With the depth test off the sky also writes no depth, so any mesh can cover it.
        glDisable(GL_DEPTH_TEST);
        if (list.drawSky) drawSky(list, viewProj);

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // Triangles wound clockwise on screen are front faces; counter-clockwise ones are culled.
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
        glEnable(GL_CULL_FACE);
        drawMeshes(list, viewProj);

        // Transparent passes: depth-tested against the world, not writing depth.
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        // The passes are laid over each other in this order; sorting by distance happens only
        // inside the alpha-blended sprites.
        buildTrails(list);
        flushSprites(list, viewProj, white.get(), false, true);
        buildSprites(list.sprites, list, true);
        flushSprites(list, viewProj, softDisc.get(), false, true);
        buildSprites(list.glowingSprites, list, false);
        flushSprites(list, viewProj, softDisc.get(), true, true);
        buildTexts(list);
        flushSprites(list, viewProj, white.get(), false, false);

        glDisable(GL_DEPTH_TEST);
        drawOverlays(list);

        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    std::shared_ptr<RenderTexture> kept;

    // Copies the back buffer's colour into a texture of the same size. A change of size makes a
    // new texture; otherwise the old picture is overwritten.
    void keepWindowPicture(int width, int height) {
        if (width <= 0 || height <= 0) return;
        if (!kept || kept->width() != width || kept->height() != height)
            kept = std::make_shared<RenderTexture>(width, height);
        GLuint fbo = upload(*kept).fbo;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Reads back a target, or the window's back buffer when `target` is null, as an image with its
    // top row first.
    Image readPixels(const RenderTexture* target, int width, int height) {
        Image image(width, height);
        if (width <= 0 || height <= 0) return image;
        if (target) {
            glBindFramebuffer(GL_FRAMEBUFFER, upload(*target).fbo);
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glReadBuffer(GL_BACK);
        }
        std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        // GL hands over the bottom row first: at height 720, image row 0 comes from GL row 719.
        for (int y = 0; y < height; ++y)
            std::copy_n(&rows[static_cast<std::size_t>(height - 1 - y) * width * 4], width * 4,
                        &image.rgba[static_cast<std::size_t>(y) * width * 4]);
        // The picture is opaque whatever the framebuffer kept in its alpha channel.
        for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return image;
    }
};

GlBackend::GlBackend(bool gles) : impl_(std::make_unique<Impl>(gles)) {}
GlBackend::~GlBackend() = default;
bool GlBackend::ok() const {
    return impl_->error.empty();
}
const std::string& GlBackend::error() const {
    return impl_->error;
}
std::string GlBackend::contextVersion() const {
    const GLubyte* v = glGetString(GL_VERSION);
    return v ? reinterpret_cast<const char*>(v) : "";
}
void GlBackend::draw(const DrawList& list, const RenderTexture* target) {
    impl_->draw(list, target);
}
Image GlBackend::readPixels(const RenderTexture* target, int width, int height) {
    return impl_->readPixels(target, width, height);
}
void GlBackend::keepWindowPicture(int width, int height) {
    impl_->keepWindowPicture(width, height);
}
Image GlBackend::readKeptPicture() {
    if (!impl_->kept) return Image();
    return impl_->readPixels(impl_->kept.get(), impl_->kept->width(), impl_->kept->height());
}
// Uploads the texture first if needed. The name stays the same over later uploads, until the
// texture's GL copy is released.
unsigned GlBackend::textureName(const Texture& texture) {
    return impl_->upload(texture).texture;
}
int GlBackend::drawCalls() const {
    return impl_->drawCalls;
}
void GlBackend::resetStats() {
    impl_->drawCalls = 0;
}

} // namespace engine
