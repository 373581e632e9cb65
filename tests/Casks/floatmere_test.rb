# Loads Casks/floatmere.rb with a stand-in for Homebrew's cask language that
# records every stanza, and checks the recipe against the bundle it installs
# and the disk image scripts/package makes.
#
#   ruby tests/Casks/floatmere_test.rb
require "minitest/autorun"

ROOT = File.expand_path("../..", __dir__)
CASK = File.join(ROOT, "Casks", "floatmere.rb")

# Each stanza's arguments, in the order the recipe gives them.
class CaskRecord
  attr_reader :token, :stanzas

  def initialize(token)
    @token = token
    @stanzas = Hash.new { |hash, key| hash[key] = [] }
  end

  def version(value = nil)
    return @stanzas[:version].first if value.nil?

    @stanzas[:version] << value
  end

  def appdir
    "/Applications"
  end

  def method_missing(name, *args, **options)
    @stanzas[name] << (options.empty? ? args : args + [options])
    nil
  end

  def respond_to_missing?(*)
    true
  end
end

def cask(token, &block)
  record = CaskRecord.new(token)
  record.instance_eval(&block)
  $recorded = record
end

load CASK

# A string value of a bundle description or entitlement file.
def bundle_value(file, key)
  text = File.read(File.join(ROOT, "platform", "macos", "bundle", file))
  text[%r{<key>#{Regexp.escape(key)}</key>\s*(?:<array>\s*)?<string>([^<]*)</string>}, 1]
end

class FloatmereCaskTest < Minitest::Test
  def stanza(name)
    $recorded.stanzas.fetch(name)
  end

  def test_names_the_cask_floatmere
    assert_equal "floatmere", $recorded.token
  end

  # The bundle's description takes its version from project() when it is built.
  def test_version_is_the_applications
    assert_equal "${MACOSX_BUNDLE_SHORT_VERSION_STRING}",
                 bundle_value("Floatmere-Info.plist", "CFBundleShortVersionString")
    project_version = File.read(File.join(ROOT, "CMakeLists.txt"))[/^project\(Floatmere VERSION (\S+) /, 1]
    assert_equal project_version, $recorded.version
  end

  def test_downloads_the_disk_image_package_makes
    version = $recorded.version
    url = stanza(:url).first.first
    assert url.end_with?("/v#{version}/Floatmere-#{version}.dmg"), url
    package = File.read(File.join(ROOT, "scripts", "package"))
    assert_includes package, 'artifact="$output/Floatmere-$version.$format"'
    assert_includes package, "format=dmg"
  end

  def test_checksum_is_a_sha256_that_package_can_rewrite
    assert_match(/\A\h{64}\z/, stanza(:sha256).first.first)
    # scripts/package rewrites these two lines as they are written.
    assert_match(/^  version "[^"]*"$/, File.read(CASK))
    assert_match(/^  sha256 "\h{64}"$/, File.read(CASK))
  end

  def test_installs_the_application
    assert_equal [["Floatmere.app"]], stanza(:app)
  end

  def test_needs_the_macos_the_application_needs
    # The symbol form: brew style refuses ">= :sonoma", which means the same.
    names = { "14.0" => :sonoma, "15.0" => :sequoia }
    minimum = bundle_value("Floatmere-Info.plist", "LSMinimumSystemVersion")
    assert_equal [[{ macos: names.fetch(minimum) }]], stanza(:depends_on)
  end

  def test_quits_the_application_before_removing_it
    assert_equal [[{ quit: bundle_value("Floatmere-Info.plist", "CFBundleIdentifier") }]], stanza(:uninstall)
  end

  def test_zap_removes_what_each_bundle_keeps
    trash = stanza(:zap).first.first.fetch(:trash)
    group = bundle_value("Floatmere.entitlements", "com.apple.security.application-groups")
    expected = [
      "~/Library/Group Containers/#{group}",
      "~/Library/Preferences/#{bundle_value('Floatmere-Info.plist', 'CFBundleIdentifier')}.plist",
      "~/Library/Preferences/#{bundle_value('floatmere-extension-Info.plist', 'CFBundleIdentifier')}.plist",
    ]
    expected.each { |path| assert_includes trash, path }
    # The Safari extension is the App Store app's, not the cask's.
    refute_includes trash, "~/Library/Containers/#{bundle_value('FloatmereExtension-Info.plist', 'CFBundleIdentifier')}"
  end

  def test_caveat_says_where_the_safari_extension_comes_from
    caveats = stanza(:caveats).first.first
    assert_includes caveats, "The Safari extension is not in this cask"
    assert_includes caveats, "\"#{bundle_value('FloatmereSafari-Info.plist', 'CFBundleName')}\" from the Mac App Store"
  end

  def test_zap_removes_the_manifest_of_every_browser_the_host_registers_with
    trash = stanza(:zap).first.first.fetch(:trash)
    folders = File.read(File.join(ROOT, "host", "browser_folders.cpp"))
                  .scan(%r{"(Library/Application Support/[^"]*/NativeMessagingHosts)"}).flatten
    assert_equal 7, folders.size
    folders.each { |folder| assert_includes trash, "~/#{folder}/com.quenwick.floatmere.json" }
  end

  def test_caveat_shows_the_one_line_that_registers_the_browsers_host
    executable = bundle_value("floatmere-extension-Info.plist", "CFBundleExecutable")
    command = "/Applications/Floatmere.app/Contents/Helpers/#{executable}.app/Contents/MacOS/#{executable} --install chrome"
    lines = stanza(:caveats).first.first.lines.map(&:strip)
    # A line of its own, which runs as pasted.
    assert_includes lines, command
  end
end
